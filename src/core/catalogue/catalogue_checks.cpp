/*
 * Compares each used entry with the card's size and with the entries before it, and words the
 * findings for the log. Findings come out in entry order; the check itself yields only the two
 * entry kinds, while the count kinds are just worded here.
 */
#include "core/catalogue/catalogue_checks.h"

namespace kadexa::catalogue {

namespace {

bool used(const KDX_FatData& e) {
    return e.Kind != 0 && e.Sectors != 0;
}

// The first sector after the entry. In 32 bits Start 0xFFFFFFFF with 2 sectors would wrap to 1 and
// pass as fitting the card.
std::uint64_t end_of(const KDX_FatData& e) {
    return std::uint64_t{e.Start} + e.Sectors;
}

}  // namespace

std::string finding_text(const FatFinding& f) {
    const std::string entry = "FAT entry " + std::to_string(f.slot);
    switch (f.kind) {
        case FatFindingKind::CountAboveLimit:
            return "FAT holds more than " + std::to_string(kMaxFatEntries) + " entries";
        case FatFindingKind::CountBeyondSector:
            return "FAT declares more entries than its sector holds";
        case FatFindingKind::EntryPastCard:
            return entry + " runs past the card";
        case FatFindingKind::EntriesOverlap:
            return entry + " overlaps entry " + std::to_string(f.other);
    }
    return entry;
}

std::vector<FatFinding> check_catalogue_entries(std::span<const KDX_FatData> entries,
                                                std::uint32_t sector_count) {
    std::vector<FatFinding> out;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const KDX_FatData& e = entries[i];
        if (!used(e)) continue;
        if (end_of(e) > sector_count) out.push_back({FatFindingKind::EntryPastCard, i + 1, 0});
        for (std::size_t j = 0; j < i; ++j) {
            const KDX_FatData& o = entries[j];
            if (!used(o) || o.Start == e.Start) continue;
            // Ends are exclusive: an entry at 10 with 5 sectors ends at 15, so one starting at 15
            // only touches it, while one starting at 14 overlaps.
            if (e.Start < end_of(o) && o.Start < end_of(e)) {
                out.push_back({FatFindingKind::EntriesOverlap, i + 1, j + 1});
                break;
            }
        }
    }
    return out;
}

}  // namespace kadexa::catalogue
