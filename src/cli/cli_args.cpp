// The sector numbers of a command line, in their two forms.
#include <string_view>

#include "cli/cli.h"

namespace kadexa::cli {

bool parse_sector(const std::string& text, std::uint32_t& out) {
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string_view digits = hex ? std::string_view(text).substr(2) : text;
    // A leading 0 is refused, not guessed: the window shows sectors as four hexadecimal
    // digits, so "0010" may mean 16 as well as 10 (or 8, to octal-minded tools).
    if (digits.empty() || (!hex && digits.size() > 1 && digits[0] == '0')) return false;
    std::uint64_t v = 0;
    for (const char c : digits) {
        int d = -1;
        if (c >= '0' && c <= '9') d = c - '0';
        if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        if (d < 0) return false;
        v = v * (hex ? 16 : 10) + static_cast<unsigned>(d);
        if (v > 0xFFFFFFFFu) return false;
    }
    out = static_cast<std::uint32_t>(v);
    return true;
}

}  // namespace kadexa::cli
