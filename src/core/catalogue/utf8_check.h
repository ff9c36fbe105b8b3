// The UTF-8 test of catalogue texts: Isutf8 walks bytes 1..L of a buffer (byte 0, a mark, is
// not tested) and Isutf8str applies it to a text as the print tab does.
// Example: Isutf8(info, 96) decides whether a description must be converted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace kadexa::catalogue {

// True when every character starting at a position 1..L is a byte below 0x80 or a lead byte
// 110xxxxx / 1110xxxx / 11110xxx with its 1 / 2 / 3 continuation bytes 10xxxxxx. The
// continuation bytes of the last character may lie beyond L but not beyond the buffer.
[[nodiscard]] bool Isutf8(std::span<const std::uint8_t> buffer, std::size_t L);

// The text behind one leading byte, with its terminating NUL, tested with L = length + 1.
[[nodiscard]] bool Isutf8str(std::string_view text);

}  // namespace kadexa::catalogue
