// Generations IV and V on the wire: one sector read or programmed at the physical place the
// caller names, and the block it is programmed from. Which place a logical sector takes is
// the mapped space's rule (catalogue/mapped_space.h), above this layer.
#pragma once

#include <cstdint>
#include <vector>

namespace kadexa {

class TForm_MAIN;

namespace device {

enum class Gen45Sent { Sent, NoAnswer, PacketsLost };

// Reads physical into the link's block (Bulk_Stream); system: the catalogue sector's read
// form, under its logical number.
bool gen45_read_physical(TForm_MAIN& f, std::uint16_t physical, bool system);
// The command and the 16 packets of block for logical at physical; the faults of a command
// not answered are reported, a lost packet only noted (the caller may try again).
Gen45Sent gen45_program_physical(TForm_MAIN& f, std::uint16_t logical, std::uint16_t physical,
                                 bool system_sector, const std::vector<std::uint8_t>& block);
// The 64 KB logical is programmed from: its half of the mapping table image for a table
// write, else the card or the loaded image.
std::vector<std::uint8_t> gen45_sector_block(const TForm_MAIN& f, std::uint16_t logical,
                                             bool mapping_write, bool system_sector);

}  // namespace device
}  // namespace kadexa
