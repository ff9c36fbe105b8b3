#include "core/app/language_choice.h"

#include <algorithm>
#include <cctype>

#include "core/app/build_settings.h"
#include "core/app/settings_list.h"

namespace kadexa {
namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

}  // namespace

std::optional<std::uint8_t> language_named(std::string_view name) {
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '3')
        return static_cast<std::uint8_t>(name[0] - '0');
    // Codeset and modifier do not change the language: "zh_TW.UTF-8@x" is "zh_tw".
    const std::string n = lower(name.substr(0, name.find_first_of(".@")));
    const std::string lang = n.substr(0, n.find_first_of("_-"));
    if (lang == "en") return kEnglish;
    if (lang == "ja") return kJapanese;
    if (lang != "zh") return std::nullopt;
    const std::string region = n.size() > 3 ? n.substr(3) : "";
    // Traditional script where it is written: Taiwan, Hong Kong, Macau, or named outright.
    if (region == "tw" || region == "hk" || region == "mo" || region == "hant")
        return kTraditionalChinese;
    return kSimplifiedChinese;
}

std::optional<std::uint8_t> locale_language(
    const std::function<std::optional<std::string>(const char*)>& getenv) {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const std::optional<std::string> v = getenv(name);
        if (!v || v->empty()) continue;
        if (*v == "C" || *v == "POSIX" || v->rfind("C.", 0) == 0) return std::nullopt;
        // A number is no locale name.
        if (v->size() == 1) return std::nullopt;
        return language_named(*v);
    }
    return std::nullopt;
}

std::uint8_t choose_language(const LanguageSources& s) {
    if (s.flag)
        if (const auto l = language_named(*s.flag)) return *l;
    if (s.setting)
        if (const auto l = language_named(*s.setting)) return *l;
    if (s.locale) return *s.locale;
    return s.build_default;
}

std::optional<std::string> language_setting(const std::string& program_dir) {
    SettingsList settings;
    if (program_dir.empty() ||
        settings.Load(program_dir + "info/KDX.ini") != SettingsList::LoadResult::Ok)
        return std::nullopt;
    std::string v = settings.Value("language");
    if (v.empty()) return std::nullopt;
    return v;
}

}  // namespace kadexa
