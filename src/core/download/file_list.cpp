// File-list lines, URLs and the local names they give.
#include "core/download/file_list.h"

#include <cctype>

namespace kadexa::order {

std::string get_http_part(std::string_view line) {
    const std::size_t at = line.find("http:");
    if (at == std::string_view::npos) return {};
    return std::string(line.substr(at));
}

std::string get_bracket_part(std::string_view url) {
    const std::size_t at = url.find("/[");
    if (at == std::string_view::npos) return {};
    // "http:a/[1]b.bin" gives "[1]b.bin". Later separators stay in the name and are left for
    // check_local_name to judge.
    return std::string(url.substr(at + 1));
}

// Empty lines between terminators are kept, so "a\r\n\r\nb" gives "a", "" and "b"; a terminator at
// the very end adds no further line.
std::vector<std::string> split_lines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines.emplace_back(text.substr(start, i - start));
        // Steps over the LF of a CR LF pair, which would otherwise count as a second, empty line.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

// Lines without an address are dropped; repeated addresses stay repeated.
std::vector<std::string> file_urls(std::string_view reply) {
    std::vector<std::string> urls;
    for (const std::string& line : split_lines(reply))
        if (std::string url = get_http_part(line); !url.empty()) urls.push_back(std::move(url));
    return urls;
}

NameCheck check_local_name(std::string_view name) {
    if (name.empty()) return NameCheck::NoName;
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return NameCheck::BadCharacter;
    if (name.front() == '/' || name.front() == '\\') return NameCheck::Rooted;
    // Only noted during the walk, so that a worse level further on decides the answer: "a/../b"
    // gives ParentLevel, not Subfolder.
    bool more_levels = false;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = name.size();
        const std::string_view level = name.substr(start, end - start);
        if (level == "..") return NameCheck::ParentLevel;
        // Tested on each level, not just the first, so "a/C:b" is refused as DrivePrefix.
        if (level.size() >= 2 && level[1] == ':' &&
            std::isalpha(static_cast<unsigned char>(level[0])))
            return NameCheck::DrivePrefix;
        if (end < name.size()) more_levels = true;
        // At the last level end is name.size(), so start passes it and the loop ends.
        start = end + 1;
    }
    return more_levels ? NameCheck::Subfolder : NameCheck::Ok;
}

std::string_view name_check_text(NameCheck check) {
    switch (check) {
        case NameCheck::Ok:
            return "";
        case NameCheck::NoName:
            return "the address names no file (no \"/[\")";
        case NameCheck::ParentLevel:
            return "the file name climbs out of the order folder (\"..\")";
        case NameCheck::Rooted:
            return "the file name begins at the root";
        case NameCheck::DrivePrefix:
            return "the file name begins with a drive";
        case NameCheck::Subfolder:
            return "the file name has folders in it";
        case NameCheck::BadCharacter:
            return "the file name holds control characters";
    }
    return "";
}

}  // namespace kadexa::order
