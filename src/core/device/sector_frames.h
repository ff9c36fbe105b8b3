// The byte strings of the sector commands and the small rules around them: headers, the
// 64 KB block a sector is programmed from, the pair partner and generation II's flash unlock
// sequence. Pure.
// Example: header7(0xA0, 0x0102) == {0xA0, 0x01, 0x02, 0, 0, 0, 0x10}
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace kadexa::sector {

using Bytes = std::vector<std::uint8_t>;

// [cmd, sh, sl, 0, 0, 0, 0x10]: one sector of 16 packets.
Bytes header7(std::uint8_t cmd, std::uint16_t sector);
// The system-sector form of generations IV-V: the logical sector appended.
Bytes header9(std::uint8_t cmd, std::uint16_t physical, std::uint16_t logical);
// Generation 6: [0x09, cmd, u3, u2, u1, u0, 0, 0, 0, 0x10].
Bytes unit_header(std::uint8_t cmd, std::uint32_t unit);
// Generation 6, a unit of the system space: [0x0D, 0xA8, u3..u0, 0, 0, 0, 0x10, 0, 0, 0, 1].
Bytes system_unit_header(std::uint32_t unit);

// The 64 KB of image at offset; bytes past the image's end read as erased flash (0xFF).
Bytes block_at(const std::vector<std::uint8_t>& image, std::uint64_t offset);

// The other sector of the 128 KB erase block (2k, 2k + 1).
constexpr std::uint32_t pair_partner(std::uint32_t s) {
    return s ^ 1u;
}

// Generation II's 16 (select, value) pairs that open the flash for an erase of value.
std::vector<std::pair<std::uint8_t, std::uint8_t>> gen2_unlock(std::uint8_t value);
// Generation II sectors made of eight 8 KB blocks: low 7 bits 0 or 0x7F.
constexpr bool gen2_eight_blocks(std::uint32_t s) {
    return (s & 0x7F) == 0 || (s & 0x7F) == 0x7F;
}

}  // namespace kadexa::sector
