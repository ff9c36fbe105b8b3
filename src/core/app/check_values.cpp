#include "core/app/check_values.h"

#include <algorithm>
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
    std::uint8_t s = s_, x = x_, p = p_;
    for (std::uint64_t i = 0; i < n; ++i) {
        ++p;
        s = static_cast<std::uint8_t>(s + value + p);
        x = static_cast<std::uint8_t>((x ^ value) + p);
    }
    s_ = s;
    x_ = x;
    p_ = p;
}

std::uint16_t image_check_value(std::span<const std::uint8_t> bytes) {
    ImageCheck c;
    c.add(bytes);
    return c.value();
}

}  // namespace kadexa
