// The mapped space of generations IV and V: the logical-to-physical table pair, the in-use
// byte of each physical sector and the retired ones, and the rule every logical read and
// program follows. The sectors themselves go over the wire through device/gen45_sectors.h.
// Example: catalogue::program_logical(f, 7, false, false) places sector 7 and programs it.
#pragma once

#include <cstdint>
#include <vector>

namespace kadexa {

class TForm_MAIN;

// The table entry of a logical sector that has no physical one.
inline constexpr std::uint16_t kUnmapped = 0xEA74;

namespace catalogue {

struct MappedSpace {
    // The table pair's image, as read from or to be written to the card.
    std::vector<std::uint8_t> Mapping_Image;
    // Logical-to-physical map, and the in-use byte of each physical sector (it covers
    // kUnmapped, whose entry is never set). Changed through the operations of
    // catalogue/mapping_allocation.h.
    std::vector<std::uint16_t> Mapping_Table = std::vector<std::uint16_t>(65536, kUnmapped);
    std::vector<std::uint8_t> Sector_Used = std::vector<std::uint8_t>(65536, 0);
    // Physical sectors a rewritten logical sector left: the card's table still names them,
    // so they stay in use until a table that no longer does has been written.
    std::vector<std::uint16_t> Retired_Sectors;
};

// Reads logical s through the map into Bulk_Stream: an unmapped sector reads as blank
// flash, one mapped past the card is not read.
bool read_logical(TForm_MAIN& f, std::uint16_t s);
// Programs logical s at the lowest free physical sector, retiring the one the card's table
// still names, with Retry_Count more tries after lost packets; a table write (mapping_write)
// goes to the pair's own place. Refused while another program holds Flag_test_busy.
bool program_logical(TForm_MAIN& f, std::uint16_t s, bool mapping_write, bool system_sector);
// Programs s through the map, or at the typed address when CheckBox_write_to_here is on (never
// for the table pair), with one second try and, outside the customer edition, its boxes.
bool program_mapped(TForm_MAIN& f, std::uint16_t s, bool mapping_write, bool system_sector);

}  // namespace catalogue
}  // namespace kadexa
