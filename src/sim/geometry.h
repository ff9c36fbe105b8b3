// The shape of a simulated card: how many sectors, chips and boot sectors, what its
// identify answer carries. Derived from the configuration by pure functions.
#pragma once

#include <cstdint>
#include <optional>

#include "sim/config.h"

namespace kadexa::sim {

struct Geometry {
    int generation = 2;
    bool has_type = true;  // generation I answers without a type byte
    std::uint8_t type = 0x80;
    std::uint64_t sectors = 128;                  // addressable 64 KB sectors (units)
    int chips = 1;                                // NOR chips (generations I to III)
    std::uint32_t sectors_per_chip = 128;         // NOR chips only
    bool nor = true;                              // programming only clears bits; erase needed
    bool boot_blocks = false;                     // generation II: first and last sector of a chip
    std::optional<std::uint32_t> size_extension;  // 4 bytes after the type (V and VI)
    std::uint32_t system_units = 0;               // generation VI: units of the system space
};

inline constexpr std::uint32_t kSystemUnits = 256;
inline constexpr std::uint32_t kSystemAreaUnits = 64;
inline constexpr std::uint32_t kDefaultGen5Units = 8000;
inline constexpr std::uint32_t kDefaultGen6Units = 32768;

std::uint8_t default_type(int generation);
Geometry geometry_for(const Config& config);
// Generation II sectors made of eight 8 KB blocks: low 7 bits 0 or 0x7F.
bool is_boot_sector(const Geometry& geometry, std::uint32_t sector);
int chip_of(const Geometry& geometry, std::uint32_t sector);
const char* generation_name(int generation);

}  // namespace kadexa::sim
