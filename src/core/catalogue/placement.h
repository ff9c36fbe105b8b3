// Where a loaded item goes in the working catalogue: the system test, the old-system refusal,
// the duplicate test, the first fit from the bottom and the room for a larger system software.
// Example: if (auto s = first_fit(out_slots, 10); s + 10 <= sector_count) place_at(s);
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/catalogue/fat_record.h"

namespace kadexa::catalogue {

// An entry that holds sectors: used (Kind != 0) and not empty.
constexpr bool holds_sectors(const KDX_FatData& e) {
    return e.Kind != 0 && e.Sectors != 0;
}

// The item is the system software when its name begins with the card's system name
// (case-sensitive). An empty system name names nothing.
[[nodiscard]] bool is_system_name(std::string_view name, std::string_view system_name);

// A "91" system software older than V3.5 cannot be installed: some "V" or "v" of the version
// is followed by a character below "3", or by "3" with a character below "5" two places on.
// Past the end of the text counts as below.
[[nodiscard]] bool system_version_refused(std::string_view version);

// The sectors the entries starting at start hold: a group's extent is its largest member,
// as the entries of one item share their Start but not always their size. 0 when none.
[[nodiscard]] std::uint32_t group_extent(std::span<const KDX_FatData> slots, std::uint32_t start);

// slots[i - 1] is slot i of the working catalogue. The slot (1-based) of the entry holding
// sectors with the smallest Start above start, the highest slot among equals; none when no
// such entry.
[[nodiscard]] std::optional<std::size_t> next_above(std::span<const KDX_FatData> slots,
                                                    std::uint32_t start);
// The same for the largest Start below start.
[[nodiscard]] std::optional<std::size_t> next_below(std::span<const KDX_FatData> slots,
                                                    std::uint32_t start);
// The sector after the group with the largest Start; 0 without entries.
[[nodiscard]] std::uint64_t end_of_last(std::span<const KDX_FatData> slots);

// The first gap of size sectors above slot 1, walking up from it, each group taking its
// extent; when no gap between the entries holds it, the sector after the last group (which
// may lie past the card: the caller tests start + size against the card).
[[nodiscard]] std::uint64_t first_fit(std::span<const KDX_FatData> slots, std::uint32_t size);

// Whether a system software of size sectors fits at sector 0 in place of slot 1: up to the
// lowest other entry (slot 1 itself may lie higher after an upward compaction, its old copy
// then being free), or up to the card's end when there is no other entry.
[[nodiscard]] bool system_fits(std::span<const KDX_FatData> slots, std::uint32_t size,
                               std::uint32_t sector_count);

// The sectors a full compaction would leave free: the card less every entry's sectors, the
// entries sharing a Start counted once.
[[nodiscard]] std::uint64_t packed_free(std::span<const KDX_FatData> slots,
                                        std::uint32_t sector_count);

// An entry holding sectors with exactly this Name and Version text.
[[nodiscard]] bool has_same_entry(std::span<const KDX_FatData> slots, const KDX_FatData& item);

}  // namespace kadexa::catalogue
