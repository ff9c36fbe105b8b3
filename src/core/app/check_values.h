// The two check values of the software files: the record check pair (8-bit sum and XOR of a
// byte run) and the 16-bit image check value, which weights each byte by its position.
// Example: image_check_value(bytes("abc")) == 0x2C64; check_pair(bytes("abc")) == {0x26, 0x60}.
#pragma once

#include <cstdint>
#include <span>

namespace kadexa {

struct CheckPair {
    std::uint8_t sum = 0;
    std::uint8_t xr = 0;

    void add(std::span<const std::uint8_t> bytes);
    bool operator==(const CheckPair&) const = default;
};

[[nodiscard]] CheckPair check_pair(std::span<const std::uint8_t> bytes);

// Image check value built up run by run; positions count from 1 over all runs added.
class ImageCheck {
public:
    void add(std::span<const std::uint8_t> bytes);
    // n bytes of the same value (a blank sector counted as 0xFF).
    void add_repeated(std::uint8_t value, std::uint64_t n);
    std::uint16_t value() const { return static_cast<std::uint16_t>(s_ << 8 | x_); }

private:
    std::uint8_t s_ = 0;
    std::uint8_t x_ = 0;
    std::uint8_t p_ = 0;  // position of the last byte added, modulo 256
};

[[nodiscard]] std::uint16_t image_check_value(std::span<const std::uint8_t> bytes);

}  // namespace kadexa
