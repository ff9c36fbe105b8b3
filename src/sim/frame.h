// Framed packets of generations I and II as the card builds them: length byte | 0x80,
// payload, 8-bit sum of everything before it. Pure helpers.
#pragma once

#include <cstdint>
#include <span>

#include "sim/sim_types.h"

namespace kadexa::sim {

std::uint8_t sum8(std::span<const std::uint8_t> bytes);
std::uint8_t xor8(std::span<const std::uint8_t> bytes);
// [0x80 | payload size, payload..., extension..., checksum]
Bytes make_frame(std::span<const std::uint8_t> payload,
                 std::span<const std::uint8_t> extension = {});

}  // namespace kadexa::sim
