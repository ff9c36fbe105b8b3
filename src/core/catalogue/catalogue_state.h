// State of the catalogue: the FAT as read from the card, the working catalogue with its marks
// of entries not yet on the card, the installed marks of the IN catalogue, and for generations
// IV and V the logical-to-physical mapping table, the in-use byte of each physical sector and
// the table image moved to and from the card.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/catalogue/fat_record.h"
#include "core/catalogue/slot_array.h"

namespace kadexa {

inline constexpr std::uint16_t kUnmapped = 0xEA74;

struct CatalogueState {
    KDX_FatHeader FatHeader_CARD;
    SlotArray<KDX_FatData> FatData_CARD;  // the FAT as last read from the card
    KDX_FatHeader FatHeader_OUT;          // EntryCount: the slot count of FatData_OUT
    SlotArray<KDX_FatData> FatData_OUT;   // the working catalogue; Kind 0 slots are free
    SlotArray<std::uint8_t> NewMark_OUT;  // 1: the FatData_OUT slot is not on the card yet
    // [i - 1] is 1 when FatData_IN slot i was installed and leaves at the next clean-up.
    std::array<std::uint8_t, 256> InstallDone_IN{};

    std::vector<std::uint8_t> Mapping_Image;
    // Logical-to-physical map of generations IV and V, and the in-use byte of each physical
    // sector (it covers kUnmapped, whose entry is never set). Changed through the operations
    // of catalogue/mapping_allocation.h.
    std::vector<std::uint16_t> Mapping_Table = std::vector<std::uint16_t>(65536, kUnmapped);
    std::vector<std::uint8_t> Sector_Used = std::vector<std::uint8_t>(65536, 0);
};

}  // namespace kadexa
