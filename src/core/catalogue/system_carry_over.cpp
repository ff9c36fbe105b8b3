// The carry-over plan of an old-layout generation-VI card's system software.
#include "core/catalogue/system_carry_over.h"

#include "core/catalogue/catalogue_state.h"

namespace kadexa::catalogue {

Result<std::vector<CarriedSector>> system_carry_over(std::span<const std::uint16_t> mappings,
                                                     std::uint32_t sectors) {
    using R = Result<std::vector<CarriedSector>>;
    // The second test keeps mappings[n] below within bounds when the caller passes fewer than 21
    // mappings.
    if (sectors > kCarriedMappings || sectors > mappings.size()) return R::failure(kSystemTooLarge);
    std::vector<CarriedSector> plan;
    for (std::uint32_t n = 0; n < sectors; ++n) {
        // This test comes before the mapping is looked at, so sectors 1 and 2 become zero bytes
        // even where the old table maps them. With sectors = 3 and mappings {7, 8, kUnmapped} the
        // plan is Physical 7, Zero, Zero.
        if (n == 1 || n == 2)
            plan.push_back({CarrySource::Zero, 0});
        else if (mappings[n] == kUnmapped)
            plan.push_back({CarrySource::Blank, 0});
        else
            plan.push_back({CarrySource::Physical, mappings[n]});
    }
    return R::success(std::move(plan));
}

std::vector<std::uint16_t> carried_mappings(std::span<const std::uint8_t> sector) {
    std::vector<std::uint16_t> out(kCarriedMappings, kUnmapped);
    // Both bytes of a word must lie inside the sector: 5 bytes give words 0 and 1, the odd last
    // byte is ignored, and entries 2 to 20 stay kUnmapped.
    for (std::size_t n = 0; n < kCarriedMappings && 2 * n + 1 < sector.size(); ++n)
        out[n] = static_cast<std::uint16_t>(sector[2 * n] << 8 | sector[2 * n + 1]);
    return out;
}

std::string system_name_lines(const KDX_FatData& entry) {
    std::string text = fat_text(entry.Name);
    for (const FatText* line : {&entry.Version, &entry.VersionExt})
        if (const std::string t = fat_text(*line); !t.empty()) text += "\n" + t;
    return text;
}

}  // namespace kadexa::catalogue
