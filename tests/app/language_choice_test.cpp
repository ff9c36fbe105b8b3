// The language chosen at start: names and locales read as languages, the order of the sources
// (--lang, then language= of KDX.ini, then the locale, then the build's), and a window made in
// each language showing no text that only another language's tables hold.
#include "core/app/language_choice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "core/app/build_settings.h"
#include "core/app/messages.h"
#include "core/station/station_texts.h"
#include "support/form_fixture.h"
#include "support/temp_dir.h"

namespace kadexa {
namespace {

TEST(LanguageChoice, NamesAndLocalesReadAsLanguages) {
    struct Case {
        const char* name;
        std::optional<std::uint8_t> language;
    };
    // Either a single digit or a locale name is accepted. "4" is one past the last language, and
    // "01" is refused although its number would be in range. TW, HK and Hant select Traditional
    // Chinese, while a bare "zh" reads as Simplified. Whatever follows the dot or the @ does not
    // affect the result.
    const Case kCases[] = {
        {"0", kEnglish},
        {"3", kJapanese},
        {"4", std::nullopt},
        {"en", kEnglish},
        {"en_GB.UTF-8", kEnglish},
        {"zh_TW", kTraditionalChinese},
        {"zh_HK.Big5", kTraditionalChinese},
        {"zh-Hant", kTraditionalChinese},
        {"zh_CN.UTF-8", kSimplifiedChinese},
        {"zh_SG", kSimplifiedChinese},
        {"zh", kSimplifiedChinese},
        {"ja_JP.eucJP@x", kJapanese},
        {"fr_FR.UTF-8", std::nullopt},
        {"", std::nullopt},
        {"01", std::nullopt},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(language_named(c.name), c.language);
    }
}

TEST(LanguageChoice, TheLocaleIsTheFirstOfLcAllLcMessagesAndLang) {
    struct Case {
        std::map<std::string, std::string> env;
        std::optional<std::uint8_t> language;
        const char* why;
    };
    // The row with LANG set to "1" differs from language_named(), which does accept digits: a
    // number is a language in a setting but not in a locale. In the row with an empty LC_ALL the
    // search goes on to LC_MESSAGES, which then wins over LANG.
    const Case kCases[] = {
        {{{"LANG", "ja_JP.UTF-8"}}, kJapanese, "LANG alone"},
        {{{"LC_ALL", "zh_TW.UTF-8"}, {"LANG", "ja_JP.UTF-8"}}, kTraditionalChinese, "LC_ALL first"},
        {{{"LC_ALL", ""}, {"LC_MESSAGES", "zh_CN"}, {"LANG", "en_US"}},
         kSimplifiedChinese,
         "an empty one is not set"},
        {{{"LANG", "C.UTF-8"}}, std::nullopt, "C names no language"},
        {{{"LANG", "de_DE"}}, std::nullopt, "no tables for it"},
        {{{"LANG", "1"}}, std::nullopt, "a number is no locale"},
        {{}, std::nullopt, "nothing set"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        // The lookup answers from the row's map instead of the process environment, and gives
        // nullopt for a name that is absent, which is different from one set to empty text.
        EXPECT_EQ(locale_language([&](const char* n) -> std::optional<std::string> {
                      const auto it = c.env.find(n);
                      if (it == c.env.end()) return std::nullopt;
                      return it->second;
                  }),
                  c.language);
    }
}

TEST(LanguageChoice, FlagThenSettingThenLocaleThenTheBuild) {
    struct Case {
        LanguageSources s;
        std::uint8_t language;
        const char* why;
    };
    // The fields are the flag, the setting, the locale's language and the build's language, in
    // order of precedence. The first two are raw text still to be decoded, so "9" and "bad" name
    // nothing and the third row ends at the locale. The fourth is a language in every row, so
    // there is a result even when the other three are empty.
    const Case kCases[] = {
        {{"3", "1", kSimplifiedChinese, kEnglish}, kJapanese, "--lang first"},
        {{std::nullopt, "zh_TW", kSimplifiedChinese, kEnglish},
         kTraditionalChinese,
         "then the setting"},
        {{"9", "bad", kSimplifiedChinese, kEnglish},
         kSimplifiedChinese,
         "names of no language are passed over"},
        {{std::nullopt, std::nullopt, std::nullopt, kJapanese}, kJapanese, "the build's last"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(choose_language(c.s), c.language);
    }
}

TEST(LanguageChoice, TheSettingIsReadFromTheDataFolder) {
    test::TempDir dir;
    // This has to come before the file is written below, as it covers a data folder without
    // settings.
    EXPECT_EQ(language_setting(dir.path()), std::nullopt) << "no KDX.ini";
    std::filesystem::create_directories(dir.path() + "info");
    std::ofstream(dir.path() + "info/KDX.ini") << "ports=/dev/ttyUSB0\nlanguage=2\n";
    // The setting comes back as the text "2", not as a language; decoding it is left to
    // choose_language().
    EXPECT_EQ(language_setting(dir.path()), "2");
    EXPECT_EQ(language_setting(""), std::nullopt);
}

// Every text of the two tables and of the station tab's own that only another language uses.
std::set<std::string> texts_only_of_others(int language) {
    std::set<std::string> own, others;
    // The tables are flat, with the languages of a message side by side, so the remainder of the
    // index is the language. With four languages, element 5 is message 1 in language 1.
    for (const auto table : {message_table_a(), message_table_b()})
        for (std::size_t i = 0; i < table.size(); ++i)
            (static_cast<int>(i % kLanguageCount) == language ? own : others)
                .insert(std::string(table[i]));
    // The station texts are kept as one list per language, so here the outer loop gives the
    // language directly.
    for (std::uint8_t l = 0; l < kLanguageCount; ++l) {
        const char* const* texts = station::station_texts(l);
        for (std::size_t i = 0; i < static_cast<std::size_t>(station::StationText::kCount); ++i)
            (l == language ? own : others).insert(texts[i]);
    }
    // A text that the language also uses itself is not foreign to it. "Device EXIST", for example,
    // is both the English and the Japanese text of A25, so it may show in a Japanese window. Empty
    // texts are left out because a control without a caption would match them.
    std::set<std::string> only;
    for (const std::string& t : others)
        if (!t.empty() && !own.contains(t)) only.insert(t);
    return only;
}

TEST(LanguageTables, NoWindowTextOfOneLanguageShowsInAnother) {
    test::FormFixture f;
    for (std::uint8_t language = 0; language < kLanguageCount; ++language) {
        // The set depends on the language alone, so it is built once and used for all editions.
        const std::set<std::string> foreign = texts_only_of_others(language);
        for (std::uint8_t edition = 0; edition <= kEditionAutoUpdate; ++edition) {
            SCOPED_TRACE("language " + std::to_string(language) + ", edition " +
                         std::to_string(edition));
            TForm_MAIN& form = f.make({.Edition = edition, .Language = language});
            // The texts are collected after FormShow(), so captions that it sets are checked too.
            form.FormShow();
            std::vector<std::pair<std::string, std::string>> shown{
                {"Main_Window", form.Main_Window.caption}};
            form.for_each_control([&](const char* name, ControlKind kind, const char*, Control& c) {
                shown.emplace_back(name, c.caption);
                // The column headings of a list are held apart from its own caption. The kind must
                // be tested before the cast, since casting another control to ListView would be
                // undefined.
                if (kind == ControlKind::ListView)
                    for (const ListColumn& col : static_cast<ListView&>(c).columns)
                        shown.emplace_back(name, col.caption);
            });
            // Cached messages are checked as well, so a text in the wrong language is found even
            // if no control shows it yet.
            for (const std::string& text : form.Message_Cache) shown.emplace_back("cache", text);
            for (const auto& [name, text] : shown) {
                // The station's bar labels are fixed texts of the design in every language.
                if (name == std::string("Label8") && text == "Programming") continue;
                EXPECT_FALSE(foreign.contains(text)) << name << " shows \"" << text << "\"";
            }
        }
    }
}

}  // namespace
}  // namespace kadexa
