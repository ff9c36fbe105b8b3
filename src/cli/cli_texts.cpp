// The lookup of the command line's texts: English to the row, built once.
#include "cli/cli_texts.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <string_view>
#include <unordered_map>

namespace kadexa::cli {

namespace {

// Set before the command runs, read by a station's port threads too.
std::atomic<std::uint8_t> g_language{0};

const std::unordered_map<std::string_view, const CliText*>& rows_by_english() {
    static const auto rows = [] {
        std::unordered_map<std::string_view, const CliText*> m;
        for (const CliText& row : cli_texts()) m.emplace(row.text[0], &row);
        return m;
    }();
    return rows;
}

}  // namespace

void set_text_language(std::uint8_t language) {
    g_language.store(language < 4 ? language : 0);
}

std::uint8_t text_language() {
    return g_language.load();
}

const char* tr(const char* english) {
    const std::uint8_t language = g_language.load();
    if (language == 0) return english;
    const auto& rows = rows_by_english();
    const auto found = rows.find(english);
    return found == rows.end() ? english : found->second->text[language];
}

std::size_t text_width(const std::string& text) {
    std::size_t n = 0;
    for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return n;
}

std::string text_of(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string out;
    if (n > 0) {
        out.resize(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(out.data(), out.size(), format, again);
        out.resize(static_cast<std::size_t>(n));
    }
    va_end(again);
    return out;
}

}  // namespace kadexa::cli
