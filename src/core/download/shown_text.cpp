// Escaping server text for a message or a terminal.
#include "core/download/shown_text.h"

namespace kadexa::order {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

void hex_byte(std::string& out, const char* prefix, unsigned c) {
    out += prefix;
    out += kHex[(c >> 4) & 0x0F];
    out += kHex[c & 0x0F];
}

// The length of the well-formed UTF-8 sequence at text[i], or 0.
std::size_t utf8_length(std::string_view text, std::size_t i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const std::size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
    if (n == 0 || c > 0xF4 || i + n > text.size()) return 0;
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 0;
    return n;
}

// whole: the text may hold lines and escapes of its own, kept as they are.
std::string escaped(std::string_view taken, bool whole) {
    std::string out;
    for (std::size_t i = 0; i < taken.size();) {
        const auto c = static_cast<unsigned char>(taken[i]);
        if (c >= 0x80) {
            const std::size_t n = utf8_length(taken, i);
            const auto second = n == 2 ? static_cast<unsigned char>(taken[i + 1]) : 0u;
            if (n == 0) {
                hex_byte(out, "\\x", c);  // not UTF-8
            } else if (c == 0xC2 && second < 0xA0) {
                hex_byte(out, "\\u00", second);  // a C1 control character
            } else {
                out += taken.substr(i, n);
            }
            i += n == 0 ? 1 : n;
            continue;
        }
        if (whole && (c == '\n' || c == '\t' || c == '\\')) {
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\\') {
            out += "\\\\";
        } else if (c < 0x20 || c == 0x7F) {
            hex_byte(out, "\\x", c);
        } else {
            out += static_cast<char>(c);
        }
        ++i;
    }
    return out;
}

}  // namespace

std::string shown_text(std::string_view text, std::size_t max_chars) {
    const std::string_view taken = text.substr(0, max_chars);
    return escaped(taken, false) + (taken.size() < text.size() ? "..." : "");
}

std::string shown_controls(std::string_view text) {
    return escaped(text, true);
}

}  // namespace kadexa::order
