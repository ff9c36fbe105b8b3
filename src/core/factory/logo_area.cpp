#include "core/factory/logo_area.h"

#include "core/catalogue/catalogue_state.h"
#include "core/catalogue/mapping_table_format.h"
#include "core/factory/logo_read_back.h"
#include "core/factory/startup_set.h"

namespace kadexa::factory {

namespace {

std::string item_of(std::span<const KDX_FatData> entries, std::uint32_t logical) {
    if (logical == 1) return "the catalogue";
    for (const KDX_FatData& e : entries)
        if (e.Kind != 0 && logical >= e.Start && logical - e.Start < e.Sectors)
            return catalogue::fat_text(e.Name);
    return "no catalogue entry";
}

}  // namespace

std::optional<LogoAreaConflict> logo_area_conflict(std::span<const std::uint16_t> mapping,
                                                   std::span<const KDX_FatData> entries,
                                                   std::uint32_t unit_count) {
    if (unit_count < 32 + kStartupSetSectors) return std::nullopt;
    const std::uint32_t first = startup_first_sector(unit_count);
    for (std::uint32_t s = 0; s < mapping.size() && s < catalogue::kSumEntry; ++s) {
        const std::uint16_t p = mapping[s];
        if (p != kUnmapped && p >= first && p - first < kStartupSetSectors)
            return LogoAreaConflict{p, s, item_of(entries, s)};
    }
    return std::nullopt;
}

std::string conflict_text(const LogoAreaConflict& c) {
    return "The logo is not written: physical sector " + std::to_string(c.physical) +
           " of its area holds logical sector " + std::to_string(c.logical) + " of " + c.item +
           ". Move or remove that software first.";
}

}  // namespace kadexa::factory
