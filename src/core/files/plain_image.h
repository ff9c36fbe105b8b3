// Plain card images (from .hx and .bin files): the image cut or padded to whole sectors, its
// check value and, per sector, what the sector table records (data flag, 8-bit sum and XOR).
// Example: PlainImage p = pad_binary(std::move(bytes)); show(p.check_value);
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace kadexa::files {

struct SectorSummary {
    bool has_data = false;  // some byte differs from 0xFF
    std::uint8_t sum = 0;
    std::uint8_t xr = 0;
    bool operator==(const SectorSummary&) const = default;
};

struct PlainImage {
    std::vector<std::uint8_t> image;  // whole sectors, padded with 0xFF
    std::uint32_t sector_count = 0;
    std::uint16_t check_value = 0;  // over the bytes read, before padding
    std::vector<SectorSummary> sectors;
};

// One summary per whole sector of image.
[[nodiscard]] std::vector<SectorSummary> summarize_sectors(std::span<const std::uint8_t> image);

// A binary file padded with 0xFF to whole sectors; check value over the file as it was.
[[nodiscard]] PlainImage pad_binary(std::vector<std::uint8_t> file);

}  // namespace kadexa::files
