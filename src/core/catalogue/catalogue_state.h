// State of the catalogue of generations IV and V: the logical-to-physical mapping table, the
// in-use byte of each physical sector and the table image moved to and from the card.
#pragma once

#include <cstdint>
#include <vector>

namespace kadexa {

inline constexpr std::uint16_t kUnmapped = 0xEA74;

struct CatalogueState {
    std::vector<std::uint8_t> Mapping_Image;
    // Logical-to-physical map of generations IV and V, and the in-use byte of each physical
    // sector (it covers kUnmapped, whose entry is never set). Changed through the operations
    // of catalogue/mapping_allocation.h.
    std::vector<std::uint16_t> Mapping_Table = std::vector<std::uint16_t>(65536, kUnmapped);
    std::vector<std::uint8_t> Sector_Used = std::vector<std::uint8_t>(65536, 0);
};

}  // namespace kadexa
