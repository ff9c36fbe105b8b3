/*
 * Turns bytes into upper-case hex pairs for log lines, cutting long buffers short.
 */
#include "sim/hex_text.h"

namespace kadexa::sim {

std::string hex_byte(std::uint8_t byte) {
    static const char digits[] = "0123456789ABCDEF";
    return {digits[byte >> 4], digits[byte & 0x0F]};
}

std::string hex_bytes(std::span<const std::uint8_t> bytes, std::size_t limit) {
    std::string text;
    for (std::size_t i = 0; i < bytes.size() && i < limit; ++i) {
        if (i) text += ' ';
        text += hex_byte(bytes[i]);
    }
    // Twenty bytes at the default limit give sixteen pairs, then " ... (20 bytes)".
    if (bytes.size() > limit) text += " ... (" + std::to_string(bytes.size()) + " bytes)";
    return text;
}

}  // namespace kadexa::sim
