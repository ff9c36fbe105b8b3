// The words of a command line: options by name, the "--" that ends them, sector numbers.
#include <algorithm>
#include <string_view>

#include "cli/cli.h"

namespace kadexa::cli {

namespace {

// Options are looked for only before a "--".
std::vector<std::string>::iterator options_end(std::vector<std::string>& args) {
    return std::find(args.begin(), args.end(), std::string("--"));
}

}  // namespace

std::optional<std::string> take_option(std::vector<std::string>& args, const std::string& name,
                                       std::string& error) {
    for (auto it = args.begin(); it != options_end(args); ++it) {
        if (*it == name) {
            if (std::next(it) == options_end(args)) {
                error = name + " needs a value";
                args.erase(it);
                return std::nullopt;
            }
            std::string value = *std::next(it);
            args.erase(it, std::next(it, 2));
            return value;
        }
        if (it->rfind(name + "=", 0) == 0) {
            std::string value = it->substr(name.size() + 1);
            args.erase(it);
            return value;
        }
    }
    return std::nullopt;
}

bool take_flag(std::vector<std::string>& args, const std::string& name) {
    for (auto it = args.begin(); it != options_end(args); ++it)
        if (*it == name) {
            args.erase(it);
            return true;
        }
    return false;
}

void end_options(std::vector<std::string>& args) {
    if (const auto it = options_end(args); it != args.end()) args.erase(it);
}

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
