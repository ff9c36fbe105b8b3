// The generation code of a cartridge (Device_Generation) by name, and the questions code asks
// of it. Example: if (is_framed(Device_Generation)) ...; Device_Generation = Generation::KDX6;
#pragma once

#include <cstdint>

namespace kadexa {

// The stored values are the program's generation codes; unknown codes keep their number.
enum class Generation : std::uint8_t {
    KDX1 = 0,              // Kadexa I
    KDX2 = 1,              // Kadexa II
    KDX3 = 2,              // Kadexa III
    KDX4 = 3,              // Kadexa IV
    KDX5 = 4,              // Kadexa V
    KDX6 = 5,              // Kadexa VI in its command mode
    KDX6_Pre_Command = 6,  // Kadexa VI before its command mode, only inside a detection
};

constexpr std::uint8_t generation_code(Generation g) {
    return static_cast<std::uint8_t>(g);
}

// "Kadexa III" and so on; "unknown" for a code no generation has.
constexpr const char* generation_name(Generation g) {
    constexpr const char* kNames[] = {"Kadexa I", "Kadexa II", "Kadexa III", "Kadexa IV",
                                      "Kadexa V", "Kadexa VI", "Kadexa VI"};
    return generation_code(g) < 7 ? kNames[generation_code(g)] : "unknown";
}

// Generations I and II: framed packets with a leave command, 8-bit sector numbers.
constexpr bool is_framed(Generation g) {
    return g == Generation::KDX1 || g == Generation::KDX2;
}

// Generations IV and V: a logical-to-physical sector map in two mapping sectors.
constexpr bool has_mapping_table(Generation g) {
    return g == Generation::KDX4 || g == Generation::KDX5;
}

// The mapped cards: IV, V and VI before its command mode.
constexpr bool is_mapped(Generation g) {
    return has_mapping_table(g) || g == Generation::KDX6_Pre_Command;
}

}  // namespace kadexa
