// Traffic-log lines: pure formatting.
#include "core/link/traffic_log.h"

namespace kadexa::traffic {

// Formats traffic-log lines: each line function wraps the hex text made here in its own prefix and
// suffix. Nothing is kept between calls, and empty input gives an empty hex part.
std::string hex_bytes(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 3);
    for (const std::uint8_t b : bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 0x0F];
        out += ' ';
    }
    return out;
}

std::string send_line(std::uint64_t tick, std::span<const std::uint8_t> bytes) {
    return "< " + std::to_string(tick) + hex_bytes(bytes) + ">";
}

std::string frame_line(std::uint64_t tick, std::span<const std::uint8_t> bytes) {
    return "[ " + std::to_string(tick) + hex_bytes(bytes) + "]";
}

// The tick runs straight into the first byte, as in frame_line: tick 12 with the one byte 0x0A
// gives "[ Batch_Read--120A ]--Read_LEN =1".
std::string batch_line(std::uint64_t tick, std::span<const std::uint8_t> chunk) {
    return "[ Batch_Read--" + std::to_string(tick) + hex_bytes(chunk) +
           "]--Read_LEN =" + std::to_string(chunk.size());
}

std::string default_line(std::span<const std::uint8_t> chunk) {
    return "[Default-- " + hex_bytes(chunk) + "]--Read_LEN =" + std::to_string(chunk.size());
}

}  // namespace kadexa::traffic
