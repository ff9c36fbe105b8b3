/*
 * Walks a buffer character by character, taking each length from the lead byte. Only bit patterns
 * are tested; no code point is computed.
 */
#include "core/catalogue/utf8_check.h"

#include <algorithm>
#include <vector>

namespace kadexa::catalogue {

namespace {

// Continuation bytes a lead byte needs, or -1 for a byte that cannot start a character.
int continuation_count(std::uint8_t b) {
    if (b < 0x80) return 0;
    if ((b & 0xE0) == 0xC0) return 1;
    if ((b & 0xF0) == 0xE0) return 2;
    if ((b & 0xF8) == 0xF0) return 3;
    return -1;
}

}  // namespace

bool Isutf8(std::span<const std::uint8_t> buffer, std::size_t L) {
    if (buffer.empty()) return true;
    // Keeps buffer[i] in bounds when L exceeds the buffer; a one-byte buffer gives last = 0 and
    // passes.
    const std::size_t last = std::min(L, buffer.size() - 1);
    std::size_t i = 1;
    while (i <= last) {
        const int more = continuation_count(buffer[i]);
        if (more < 0) return false;
        for (int c = 1; c <= more; ++c) {
            const std::size_t at = i + static_cast<std::size_t>(c);
            if (at >= buffer.size() || (buffer[at] & 0xC0) != 0x80) return false;
        }
        i += 1 + static_cast<std::size_t>(more);
    }
    return true;
}

bool Isutf8str(std::string_view text) {
    // A 3-byte text gives 5 bytes and L = 4. A sequence cut off at the text's end meets the final
    // NUL, which is no continuation byte, and fails.
    std::vector<std::uint8_t> buffer(text.size() + 2, 0);
    std::copy(text.begin(), text.end(), buffer.begin() + 1);
    return Isutf8(buffer, text.size() + 1);
}

}  // namespace kadexa::catalogue
