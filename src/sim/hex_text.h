// Hexadecimal text for log lines: "82 01 05".
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace kadexa::sim {

std::string hex_byte(std::uint8_t byte);
// At most `limit` bytes, then " ..." and the total count.
std::string hex_bytes(std::span<const std::uint8_t> bytes, std::size_t limit = 16);

}  // namespace kadexa::sim
