// Filter conversion for the file dialog.
#include "gui/file_filter.h"

#include <string_view>

namespace kadexa::gui {

namespace {

// Keeps empty parts and gives at least one part even for empty text: "a||b" gives "a", "" and "b".
// The parts are views into text, which must outlive them.
std::vector<std::string_view> split(std::string_view text, char sep) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(sep, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

}  // namespace

std::vector<std::string> qt_name_filters(const std::string& filter) {
    std::vector<std::string> out;
    if (filter.empty()) return out;
    const auto parts = split(filter, '|');
    // Parts are taken in pairs, a name and then its patterns. Testing i + 1 drops a last name that
    // has no partner.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        std::string patterns;
        for (std::string_view p : split(parts[i + 1], ';')) {
            p = trim(p);
            if (p.empty()) continue;
            if (!patterns.empty()) patterns += ' ';
            patterns += p;
        }
        // A filter without usable patterns, such as "All|;", matches everything: "All (*)".
        if (patterns.empty()) patterns.push_back('*');
        const std::string_view name = trim(parts[i]);
        // A nameless filter is called by its patterns, so "|*.b;*.c" becomes "*.b *.c (*.b *.c)".
        out.push_back((name.empty() ? patterns : std::string(name)) + " (" + patterns + ")");
    }
    return out;
}

}  // namespace kadexa::gui
