// The checks a card's catalogue must pass before anything is written back: the entry count,
// entries that run past the card and entries that share sectors, each reported as a finding.
// Example: for (const FatFinding& f : check_catalogue_entries(entries, 2048)) log(finding_text(f));
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/catalogue/fat_record.h"

namespace kadexa::catalogue {

inline constexpr std::size_t kMaxFatEntries = 256;

enum class FatFindingKind {
    CountAboveLimit,    // more than kMaxFatEntries entries declared
    CountBeyondSector,  // entries declared that the sector cannot hold
    EntryPastCard,      // Start + Sectors beyond the card's sector count
    EntriesOverlap,     // two entries with different Start share sectors
};

// slot is 1-based (0 for the count findings); other is the earlier entry of an overlap.
struct FatFinding {
    FatFindingKind kind{};
    std::size_t slot = 0;
    std::size_t other = 0;
    bool operator==(const FatFinding&) const = default;
};

// One line for the operation log, e.g. "FAT entry 3 runs past the card".
[[nodiscard]] std::string finding_text(const FatFinding& finding);

// Used entries (Kind != 0, Sectors != 0), entries[i - 1] being entry i. An entry is reported
// once for running past sector_count and once for the first earlier entry it overlaps; entries
// of one install group share their Start and never count as overlapping.
[[nodiscard]] std::vector<FatFinding> check_catalogue_entries(std::span<const KDX_FatData> entries,
                                                              std::uint32_t sector_count);

}  // namespace kadexa::catalogue
