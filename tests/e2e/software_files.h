// Files for the end-to-end install tests: whole files written and read back, and software
// images of whole sectors with their catalogue block in sector 1.
#pragma once

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "core/files/sector.h"
#include "support/bn_builder.h"
#include "support/card_image_builder.h"

namespace kadexa::e2e {

inline void write_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<std::uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// One software item: its name, how many sectors, and the seed its image is filled from.
struct Software {
    const char* name;
    std::size_t sectors;
    std::uint8_t seed;
};

// A software image of whole sectors, each filled from seed, its catalogue in sector 1.
inline std::vector<std::uint8_t> software_image(const std::string& name, std::size_t sectors,
                                                std::uint8_t seed) {
    constexpr std::size_t unit = files::kSectorSize;
    std::vector<std::uint8_t> image(sectors * unit);
    for (std::size_t j = 0; j < sectors; ++j)
        std::fill_n(image.begin() + static_cast<std::ptrdiff_t>(j * unit), unit,
                    static_cast<std::uint8_t>(seed + j));
    const KDX_FatData entry = test::fat_entry(2, name, 0, static_cast<std::uint32_t>(sectors));
    const auto block = test::catalogue_block(std::span(&entry, 1));
    std::copy(block.begin(), block.end(), image.begin() + unit);
    return image;
}

}  // namespace kadexa::e2e
