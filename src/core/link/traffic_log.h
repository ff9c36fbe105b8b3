// The lines of the traffic log: what was sent ("< "), a complete generation I-II reply
// ("[ "), bulk and packet chunks of generations III-VI. Pure formatting, upper-case hex.
// Example: send_line(1234, {0x81, 0x70, 0xF1}) == "< 123481 70 F1 >"
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace kadexa::traffic {

// Every exchange line carries this tag, so the log filter can hold them back.
inline constexpr const char* kTag = "KDX3_Return_Value";

// Each byte as two hexadecimal digits followed by a blank.
std::string hex_bytes(std::span<const std::uint8_t> bytes);

std::string send_line(std::uint64_t tick, std::span<const std::uint8_t> bytes);
std::string frame_line(std::uint64_t tick, std::span<const std::uint8_t> bytes);
std::string batch_line(std::uint64_t tick, std::span<const std::uint8_t> chunk);
std::string default_line(std::span<const std::uint8_t> chunk);

}  // namespace kadexa::traffic
