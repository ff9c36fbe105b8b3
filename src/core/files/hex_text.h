// Upper-case hexadecimal texts of the status lines and the log ("2C64", "0001FFFF").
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

}  // namespace kadexa::files
