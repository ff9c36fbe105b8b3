// Basic types of the cartridge simulator: byte strings and its microsecond time line.
// The simulator keeps time in microseconds so that the link model can pace single bytes.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

namespace kadexa::sim {

using Bytes = std::vector<std::uint8_t>;
using Micros = std::uint64_t;

inline constexpr Micros kMs = 1000;
inline constexpr Micros kNoTime = std::numeric_limits<Micros>::max();

}  // namespace kadexa::sim
