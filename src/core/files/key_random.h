// The random numbers the .bn writer draws its record keys from: any source of 32-bit numbers,
// and one of its own seeded from the system. Example: auto random = make_random_source();
#pragma once

#include <cstdint>
#include <functional>

namespace kadexa::files {

// Any 32-bit random numbers; the keys are drawn from them.
using RandomSource = std::function<std::uint32_t()>;

// A source of its own, seeded from the system's random device.
[[nodiscard]] RandomSource make_random_source();

}  // namespace kadexa::files
