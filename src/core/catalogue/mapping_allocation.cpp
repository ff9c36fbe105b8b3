// Release and take on the mapping table.
#include "core/catalogue/mapping_allocation.h"

#include <algorithm>
#include <vector>

namespace kadexa::catalogue {

void release_sector(MappedSpace& state, std::uint16_t logical, std::uint32_t last) {
    if (logical >= state.Mapping_Table.size()) return;
    const std::uint16_t physical = state.Mapping_Table[logical];
    if (physical <= last && physical < state.Sector_Used.size() && physical != kUnmapped)
        state.Sector_Used[physical] = 0;
    state.Mapping_Table[logical] = kUnmapped;
}

std::optional<std::uint16_t> retire_sector(MappedSpace& state, std::uint16_t logical,
                                           std::uint32_t last) {
    if (logical >= state.Mapping_Table.size()) return std::nullopt;
    const std::uint16_t physical = state.Mapping_Table[logical];
    state.Mapping_Table[logical] = kUnmapped;
    if (physical > last || physical >= state.Sector_Used.size() || physical == kUnmapped)
        return std::nullopt;
    state.Retired_Sectors.push_back(physical);
    return physical;
}

void free_retired(MappedSpace& state, std::uint32_t last) {
    std::vector<std::uint8_t> named(state.Sector_Used.size(), 0);
    for (std::size_t n = 0; n <= last && n < state.Mapping_Table.size(); ++n) {
        const std::uint16_t p = state.Mapping_Table[n];
        if (p != kUnmapped && p < named.size()) named[p] = 1;
    }
    for (const std::uint16_t p : state.Retired_Sectors)
        if (p < named.size() && !named[p]) state.Sector_Used[p] = 0;
    state.Retired_Sectors.clear();
}

std::optional<std::uint16_t> take_lowest_free(MappedSpace& state, std::uint16_t logical,
                                              std::uint32_t last) {
    if (logical >= state.Mapping_Table.size() || state.Sector_Used.empty()) return std::nullopt;
    const std::uint64_t end = std::min<std::uint64_t>({last, 0xFFFF, state.Sector_Used.size() - 1});
    for (std::uint64_t p = 0; p <= end; ++p) {
        if (p == kUnmapped || state.Sector_Used[p] != 0) continue;
        state.Mapping_Table[logical] = static_cast<std::uint16_t>(p);
        state.Sector_Used[p] = 1;
        return static_cast<std::uint16_t>(p);
    }
    return std::nullopt;
}

std::optional<std::uint16_t> take_for_write(MappedSpace& state, std::uint16_t logical,
                                            std::optional<std::uint16_t> left, std::uint32_t last) {
    if (const auto p = take_lowest_free(state, logical, last)) return p;
    if (logical >= state.Mapping_Table.size()) return std::nullopt;
    std::optional<std::uint16_t> pick;
    for (const std::uint16_t p : state.Retired_Sectors) {
        if (p > last || p >= state.Sector_Used.size()) continue;
        if (p == left) {
            pick = p;
            break;
        }
        if (!pick || p < *pick) pick = p;
    }
    if (!pick) return std::nullopt;
    std::erase(state.Retired_Sectors, *pick);
    state.Mapping_Table[logical] = *pick;
    state.Sector_Used[*pick] = 1;
    return pick;
}

}  // namespace kadexa::catalogue
