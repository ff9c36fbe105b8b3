// The command line's own texts in four languages: every text the sources pass to tr() has its
// row, each translation keeps the English text's printf conversions in order and is written
// in its own language, and tr() follows the language set for the run.
#include "cli/cli_texts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace kadexa::cli {
namespace {

// The literal's text with its C escapes undone (the few the sources use).
std::string unescaped(const std::string& literal) {
    std::string out;
    for (std::size_t i = 0; i < literal.size(); ++i) {
        if (literal[i] != '\\' || i + 1 == literal.size()) {
            out += literal[i];
            continue;
        }
        const char c = literal[++i];
        out += c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
    }
    return out;
}

// Every text given to tr() in src/cli, adjacent literals joined.
std::set<std::string> texts_given_to_tr() {
    std::set<std::string> texts;
    const std::regex literal(R"re(^\s*"((?:[^"\\]|\\.)*)")re");
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(KADEXA_SOURCE_DIR) + "/src/cli")) {
        if (entry.path().extension() != ".cpp" || entry.path().filename() == "cli_texts.cpp")
            continue;
        std::ifstream in(entry.path());
        std::stringstream all;
        all << in.rdbuf();
        const std::string code = all.str();
        for (std::size_t at = code.find("tr(\""); at != std::string::npos;
             at = code.find("tr(\"", at + 1)) {
            // "tr(" that is the end of a longer name (ptr(", str(") is no call of tr.
            if (at > 0 &&
                (std::isalnum(static_cast<unsigned char>(code[at - 1])) || code[at - 1] == '_'))
                continue;
            std::string text;
            std::size_t pos = at + 3;
            std::smatch m;
            std::string rest = code.substr(pos, 4000);
            while (std::regex_search(rest, m, literal)) {
                text += unescaped(m[1].str());
                rest = m.suffix().str();
            }
            texts.insert(text);
        }
    }
    return texts;
}

std::vector<std::string> conversions(const std::string& text) {
    static const std::regex conversion(R"(%[-#0-9.*]*(?:zu|llu|lld|ld|lu|[sdufcxXp%]))");
    std::vector<std::string> out;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), conversion);
         it != std::sregex_iterator(); ++it)
        out.push_back(it->str());
    return out;
}

bool has_non_ascii(const std::string& text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return true;
    return false;
}

TEST(CliTexts, EveryTextGivenToTrHasItsRow) {
    std::set<std::string> rows;
    for (const CliText& row : cli_texts()) rows.insert(row.text[0]);
    const std::set<std::string> given = texts_given_to_tr();
    ASSERT_FALSE(given.empty());
    for (const std::string& text : given) EXPECT_TRUE(rows.contains(text)) << text;
}

TEST(CliTexts, TranslationsKeepTheConversionsAndSpeakTheirLanguage) {
    std::set<std::string> seen;
    for (const CliText& row : cli_texts()) {
        const std::string english = row.text[0];
        SCOPED_TRACE(english);
        EXPECT_TRUE(seen.insert(english).second) << "one row per text";
        EXPECT_FALSE(has_non_ascii(english));
        for (int language = 1; language < 4; ++language) {
            SCOPED_TRACE(language);
            const std::string text = row.text[language];
            EXPECT_EQ(conversions(text), conversions(english));
            EXPECT_TRUE(has_non_ascii(text)) << text;
            EXPECT_EQ(text.back() == '\n', english.back() == '\n') << "a line stays a line";
        }
    }
}

TEST(CliTexts, TrFollowsTheLanguageOfTheRun) {
    const CliText& row = cli_texts().front();
    for (std::uint8_t language = 0; language < 4; ++language) {
        set_text_language(language);
        EXPECT_STREQ(tr(row.text[0]), row.text[language]);
        EXPECT_STREQ(tr("a text of no row"), "a text of no row");
    }
    set_text_language(9);  // no such language: English
    EXPECT_STREQ(tr(row.text[0]), row.text[0]);
    set_text_language(0);
    EXPECT_EQ(text_of(tr("kadexa-cli: %s failed\n"), "install"), "kadexa-cli: install failed\n");
}

}  // namespace
}  // namespace kadexa::cli
