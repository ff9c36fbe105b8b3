// Sizes every software file shares: a sector (and a generation-6 unit) is 64 KB.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kadexa::files {

inline constexpr std::size_t kSectorSize = 65536;
inline constexpr std::uint8_t kBlankByte = 0xFF;

// A loaded image may reach the attached card's sector count, and 2,048 sectors (128 MB, the
// prefilled space of an S-record image) whatever the card.
inline constexpr std::uint32_t kLoadMinSectors = 2048;

// Sectors needed for n bytes.
constexpr std::uint64_t sectors_for(std::uint64_t n) {
    return (n + kSectorSize - 1) / kSectorSize;
}

}  // namespace kadexa::files
