// The language a program runs in, chosen at start: the command line's --lang, then the setting
// language= of KDX.ini, then the environment's locale, then the build's default.
// Example: std::uint8_t l = choose_language({.flag = "1", .build_default = kEnglish}); // 1
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kadexa {

// A language named as --lang and language= take it: its number 0 to 3, or a locale name
// ("en", "zh_TW", "zh_HK", "zh_CN", "ja_JP.UTF-8"...). Nothing for anything else.
[[nodiscard]] std::optional<std::uint8_t> language_named(std::string_view name);

// The locale's language: LC_ALL, then LC_MESSAGES, then LANG, the first one set; nothing
// for "C", "POSIX" or a language without tables.
[[nodiscard]] std::optional<std::uint8_t> locale_language(
    const std::function<std::optional<std::string>(const char*)>& getenv);

struct LanguageSources {
    std::optional<std::string> flag;     // --lang, when given
    std::optional<std::string> setting;  // language= of KDX.ini, when there
    std::optional<std::uint8_t> locale;  // from locale_language
    std::uint8_t build_default = 0;
};

// The first source that names a language; one that names none is passed over.
[[nodiscard]] std::uint8_t choose_language(const LanguageSources& s);

// The setting language= of the settings file of the data folder, when it has one.
[[nodiscard]] std::optional<std::string> language_setting(const std::string& program_dir);

}  // namespace kadexa
