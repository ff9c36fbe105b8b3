// The record key of the .bn format: high nibble r (rotation), low nibble k (offset). A plain
// byte b is stored as rotr(b, r) + k; a stored byte c reads back as rotl(c - k, r).
// Example: scramble_run(plain, stored, key); unscramble_run(stored, plain, key);
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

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

namespace detail {

// Eight bytes at a time in a 64-bit word: per-byte rotation, addition and subtraction with no
// carry between bytes. Plain and portable, and several times faster than a byte loop.
inline constexpr std::uint64_t kEveryByte = 0x0101010101010101;
inline constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7F;
inline constexpr std::uint64_t kHigh = 0x8080808080808080;

template <int R>
constexpr std::uint64_t rotr_bytes(std::uint64_t w) {
    if constexpr (R % 8 == 0) {
        return w;
    } else {
        constexpr std::uint64_t low = kEveryByte * (0xFFu >> R);
        return ((w >> R) & low) | ((w << (8 - R)) & ~low);
    }
}

constexpr std::uint64_t add_bytes(std::uint64_t x, std::uint64_t y) {
    return ((x & kLow7) + (y & kLow7)) ^ ((x ^ y) & kHigh);
}

constexpr std::uint64_t sub_bytes(std::uint64_t x, std::uint64_t y) {
    return ((x | kHigh) - (y & kLow7)) ^ ((x ^ ~y) & kHigh);
}

template <int R>
void scramble_run(const std::uint8_t* in, std::uint8_t* out, std::size_t n, std::uint8_t k) {
    const std::uint64_t kk = kEveryByte * k;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, in + i, 8);
        w = add_bytes(rotr_bytes<R>(w), kk);
        std::memcpy(out + i, &w, 8);
    }
    for (; i < n; ++i) out[i] = static_cast<std::uint8_t>(std::rotr(in[i], R) + k);
}

template <int R>
void unscramble_run(const std::uint8_t* in, std::uint8_t* out, std::size_t n, std::uint8_t k) {
    const std::uint64_t kk = kEveryByte * k;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, in + i, 8);
        w = rotr_bytes<(8 - R) % 8>(sub_bytes(w, kk));
        std::memcpy(out + i, &w, 8);
    }
    for (; i < n; ++i) out[i] = std::rotl(static_cast<std::uint8_t>(in[i] - k), R);
}

// Calls run with the rotation 0..7 as a compile-time constant, so each gets its own loop.
template <class Run>
void with_rotation(unsigned rotation, Run run) {
    switch (rotation % 8) {
        case 0:
            return run(std::integral_constant<int, 0>{});
        case 1:
            return run(std::integral_constant<int, 1>{});
        case 2:
            return run(std::integral_constant<int, 2>{});
        case 3:
            return run(std::integral_constant<int, 3>{});
        case 4:
            return run(std::integral_constant<int, 4>{});
        case 5:
            return run(std::integral_constant<int, 5>{});
        case 6:
            return run(std::integral_constant<int, 6>{});
        default:
            return run(std::integral_constant<int, 7>{});
    }
}

}  // namespace detail

// n bytes of a record under one key; in and out may be the same buffer.
inline void scramble_run(const std::uint8_t* in, std::uint8_t* out, std::size_t n,
                         std::uint8_t key) {
    const auto k = static_cast<std::uint8_t>(key_offset(key));
    detail::with_rotation(key_rotation(key),
                          [&](auto r) { detail::scramble_run<decltype(r)::value>(in, out, n, k); });
}

inline void unscramble_run(const std::uint8_t* in, std::uint8_t* out, std::size_t n,
                           std::uint8_t key) {
    const auto k = static_cast<std::uint8_t>(key_offset(key));
    detail::with_rotation(key_rotation(key), [&](auto r) {
        detail::unscramble_run<decltype(r)::value>(in, out, n, k);
    });
}

}  // namespace kadexa::files
