// Hexadecimal texts: the upper-case numbers of the status lines and the log ("2C64",
// "0001FFFF") and the value of a digit read from a file or a command line.
#pragma once

#include <cstdint>
#include <string>

namespace kadexa::files {

inline std::string hex_text(std::uint64_t value, int digits) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string s(static_cast<std::size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i, value >>= 4)
        s[static_cast<std::size_t>(i)] = kDigits[value & 0xF];
    return s;
}

// "0"-"9", "a"-"f", "A"-"F" as 0..15; -1 for any other character.
constexpr int hex_digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace kadexa::files
