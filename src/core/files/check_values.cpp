/*
 * Computes two kinds of running byte check: a plain sum and XOR pair, and an image check that also
 * mixes in a byte counter. Both carry their state from call to call, so data added in pieces gives
 * the same result as in one go.
 */
#include "core/files/check_values.h"

namespace kadexa::files {

void CheckPair::add(std::span<const std::uint8_t> bytes) {
    std::uint8_t s = sum, x = xr;
    for (const std::uint8_t b : bytes) {
        s = static_cast<std::uint8_t>(s + b);
        x ^= b;
    }
    sum = s;
    xr = x;
}

CheckPair check_pair(std::span<const std::uint8_t> bytes) {
    CheckPair c;
    c.add(bytes);
    return c;
}

void ImageCheck::add(std::span<const std::uint8_t> bytes) {
    std::uint8_t s = s_, x = x_, p = p_;
    for (const std::uint8_t b : bytes) {
        // The counter wraps after 255. From zero state, bytes 5 and 5 give s = 6 then 13, and x =
        // 6 then 5.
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

}  // namespace kadexa::files
