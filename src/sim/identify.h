// The card's answer to the identify byte: reply code, aux and serial number, type byte and,
// for generations V and VI, the 4-byte size, in one frame. Pure.
#pragma once

#include <array>
#include <cstdint>

#include "sim/geometry.h"
#include "sim/sim_types.h"

namespace kadexa::sim {

Bytes identify_frame(const Geometry& geometry, const std::array<std::uint8_t, 4>& aux,
                     const std::array<std::uint8_t, 4>& serial);

}  // namespace kadexa::sim
