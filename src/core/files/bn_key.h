// The record key of the .bn format: high nibble r (rotation), low nibble k (offset). A plain
// byte b is stored as rotr(b, r) + k; a stored byte c reads back as rotl(c - k, r).
// Example: KeyTable t(0x35); t.decode[t.encode[b]] == b.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

namespace kadexa::files {

// Readers accept rotations 0 to 8 (0 and 8 leave the byte as it is); writers use 1..6.
inline constexpr unsigned kBnMaxRotation = 8;

constexpr unsigned key_rotation(std::uint8_t key) {
    return key >> 4;
}
constexpr unsigned key_offset(std::uint8_t key) {
    return key & 0x0F;
}
constexpr std::uint8_t make_key(unsigned rotation, unsigned offset) {
    return static_cast<std::uint8_t>(rotation << 4 | offset);
}

constexpr std::uint8_t scramble_byte(std::uint8_t plain, std::uint8_t key) {
    return static_cast<std::uint8_t>(std::rotr(plain, static_cast<int>(key_rotation(key) % 8)) +
                                     key_offset(key));
}

constexpr std::uint8_t unscramble_byte(std::uint8_t stored, std::uint8_t key) {
    return std::rotl(static_cast<std::uint8_t>(stored - key_offset(key)),
                     static_cast<int>(key_rotation(key) % 8));
}

// Both directions of one key as lookup tables, for whole records.
struct KeyTable {
    explicit constexpr KeyTable(std::uint8_t key) {
        for (unsigned b = 0; b < 256; ++b) {
            encode[b] = scramble_byte(static_cast<std::uint8_t>(b), key);
            decode[b] = unscramble_byte(static_cast<std::uint8_t>(b), key);
        }
    }
    std::array<std::uint8_t, 256> encode{};
    std::array<std::uint8_t, 256> decode{};
};

}  // namespace kadexa::files
