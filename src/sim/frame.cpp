/*
 * Computes the 8-bit check values and builds framed packets; the sum wraps modulo 256, and both
 * values are 0 for empty input.
 */
#include "sim/frame.h"

#include "core/link/protocol_constants.h"

namespace kadexa::sim {

std::uint8_t sum8(std::span<const std::uint8_t> bytes) {
    std::uint8_t sum = 0;
    for (std::uint8_t b : bytes) sum = static_cast<std::uint8_t>(sum + b);
    return sum;
}

std::uint8_t xor8(std::span<const std::uint8_t> bytes) {
    std::uint8_t x = 0;
    for (std::uint8_t b : bytes) x ^= b;
    return x;
}

Bytes make_frame(std::span<const std::uint8_t> payload, std::span<const std::uint8_t> extension) {
    Bytes frame;
    frame.reserve(payload.size() + extension.size() + 2);
    // Only the payload is counted, in 7 bits; the extension is not.
    frame.push_back(
        static_cast<std::uint8_t>(protocol::kFrameLengthFlag | (payload.size() & 0x7F)));
    frame.insert(frame.end(), payload.begin(), payload.end());
    frame.insert(frame.end(), extension.begin(), extension.end());
    // Summed before the append, so the length byte is included: payload 01 gives 81 01 82.
    frame.push_back(sum8(frame));
    return frame;
}

}  // namespace kadexa::sim
