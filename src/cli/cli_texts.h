// The command line's own texts in the language of the run: tr("English text") gives that text
// in the language set for the run (once, before the command runs); a text without a row of
// the table stays English. The help is English only.
// Example: std::fprintf(err(), tr("kadexa-cli: %s failed\n"), what);
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace kadexa::cli {

// One text in the four languages of the message tables, in their order.
struct CliText {
    const char* text[4];
};

// Every row of the table (cli_text_table.cpp).
std::span<const CliText> cli_texts();

void set_text_language(std::uint8_t language);
std::uint8_t text_language();

// The text in the run's language; a printf format keeps its conversions, in order.
[[gnu::format_arg(1)]] const char* tr(const char* english);

// Characters, not bytes, so that columns of UTF-8 texts line up.
std::size_t text_width(const std::string& text);

// A printf-style text as a string.
[[gnu::format(printf, 1, 2)]] std::string text_of(const char* format, ...);

}  // namespace kadexa::cli
