#include "core/app/check_values.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace kadexa {

void CheckPair::add(std::span<const std::uint8_t> bytes) {
    // Eight bytes per step: XOR whole words, add bytes in 16-bit lanes (256 words of 255 fit
    // in a lane) and fold the lanes; only the sum modulo 256 is kept.
    constexpr std::uint64_t kEvenBytes = 0x00FF00FF00FF00FF;
    const std::uint8_t* p = bytes.data();
    std::size_t n = bytes.size();
    std::uint64_t x = 0, total = 0;
    while (n >= 8) {
        std::uint64_t even = 0, odd = 0;
        for (std::size_t words = std::min<std::size_t>(n / 8, 256); words > 0; --words) {
            std::uint64_t w;
            std::memcpy(&w, p, 8);
            x ^= w;
            even += w & kEvenBytes;
            odd += (w >> 8) & kEvenBytes;
            p += 8;
            n -= 8;
        }
        for (int lane = 0; lane < 64; lane += 16)
            total += (even >> lane & 0xFFFF) + (odd >> lane & 0xFFFF);
    }
    x ^= x >> 32;
    x ^= x >> 16;
    x ^= x >> 8;
    std::uint8_t xb = static_cast<std::uint8_t>(x);
    for (; n > 0; --n, ++p) {
        total += *p;
        xb ^= *p;
    }
    sum = static_cast<std::uint8_t>(sum + total);
    xr ^= xb;
}

CheckPair check_pair(std::span<const std::uint8_t> bytes) {
    CheckPair c;
    c.add(bytes);
    return c;
}

void ImageCheck::add(std::span<const std::uint8_t> bytes) {
    std::uint8_t s = s_, x = x_, p = p_;
    for (const std::uint8_t b : bytes) {
        ++p;
        s = static_cast<std::uint8_t>(s + b + p);
        x = static_cast<std::uint8_t>((x ^ b) + p);
    }
    s_ = s;
    x_ = x;
    p_ = p;
}

void ImageCheck::add_repeated(std::uint8_t value, std::uint64_t n) {
    // The sum has a closed form; the XOR chain repeats every 256 positions, so a long run
    // steps through a table of that 256-position map instead of byte by byte.
    const std::uint64_t half_triangle = (n % 512) * ((n + 1) % 512) / 2;
    s_ = static_cast<std::uint8_t>(s_ + n % 256 * value + n % 256 * p_ + half_triangle);
    std::uint8_t x = x_, p = p_;
    const auto step = [value](std::uint8_t x0, std::uint8_t p0, std::uint64_t count) {
        for (std::uint64_t i = 0; i < count; ++i) {
            ++p0;
            x0 = static_cast<std::uint8_t>((x0 ^ value) + p0);
        }
        return x0;
    };
    constexpr std::uint64_t kTableWorth = std::uint64_t{1} << 17;
    if (n >= kTableWorth) {
        std::array<std::uint8_t, 256> cycle{};
        for (unsigned start = 0; start < 256; ++start)
            cycle[start] = step(static_cast<std::uint8_t>(start), p, 256);
        for (std::uint64_t i = n / 256; i > 0; --i) x = cycle[x];
        n %= 256;
    }
    x_ = step(x, p, n);
    p_ = static_cast<std::uint8_t>(p + n);
}

std::uint16_t image_check_value(std::span<const std::uint8_t> bytes) {
    ImageCheck c;
    c.add(bytes);
    return c.value();
}

}  // namespace kadexa
