// Message tables: fixed texts callers and users rely on, and properties every row must keep.
#include "core/app/messages.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace kadexa {
namespace {

// These are positions within a message's group of four texts, used directly as offsets by
// element(). The loops below that run from 1 to 3 rely on English being 0.
constexpr int kEnglish = 0;
constexpr int kTraditional = 1;
constexpr int kSimplified = 2;
constexpr int kJapanese = 3;

// The views point at string literals, which live as long as the program, so the rows can be
// constexpr. The why text is used just for the failure trace.
struct TellingRow {
    MessageTable table;
    std::size_t n;
    int language;
    std::string_view expected;
    std::string_view why;
};

// Texts are compared byte for byte, so correcting a misspelling in the tables fails here. Adjacent
// literals join into one string: the long A9 text is a single message with three CR LF breaks.
constexpr TellingRow kTellingRows[] = {
    {MessageTable::A, 0, kTraditional, "檔案管理員", "window title"},
    {MessageTable::A, 0, kSimplified, "档案管理员", "window title"},
    {MessageTable::A, 0, kJapanese, "ファイルマネジャー", "window title"},
    {MessageTable::A, 2, kTraditional, "研發", "R&D mode label"},
    {MessageTable::A, 2, kSimplified, "研发", "R&D mode label"},
    {MessageTable::A, 2, kJapanese, "R&D", "Japanese keeps the English label"},
    {MessageTable::A, 23, kEnglish, "Please wait", "busy-indicator prefix"},
    {MessageTable::A, 23, kTraditional, "請稍後", "busy-indicator prefix"},
    {MessageTable::A, 23, kSimplified, "请稍后", "busy-indicator prefix"},
    {MessageTable::A, 23, kJapanese, "しばらくお待ちください", "busy-indicator prefix"},
    {MessageTable::A, 24, kEnglish, "Detecting...", "device state"},
    {MessageTable::A, 24, kTraditional, "偵測中...", "device state"},
    {MessageTable::A, 24, kSimplified, "侦测中...", "device state"},
    {MessageTable::A, 24, kJapanese, "捜査中...", "the shipped Japanese word, kept as it is"},
    {MessageTable::A, 25, kEnglish, "Device EXIST", "device state"},
    {MessageTable::A, 25, kTraditional, "已安裝", "device state"},
    {MessageTable::A, 25, kSimplified, "已安装", "device state"},
    {MessageTable::A, 25, kJapanese, "Device EXIST", "never translated to Japanese"},
    {MessageTable::A, 26, kEnglish, "Device not EXIST", "device state"},
    {MessageTable::A, 26, kTraditional, "未安裝", "device state"},
    {MessageTable::A, 26, kSimplified, "未安装", "device state"},
    {MessageTable::A, 26, kJapanese, "Device not EXIST", "never translated to Japanese"},
    {MessageTable::A, 63, kEnglish, "Fault code:", "prefix of every fault report"},
    {MessageTable::A, 63, kTraditional, "錯誤碼:", "prefix of every fault report"},
    {MessageTable::A, 63, kSimplified, "错误码:", "prefix of every fault report"},
    {MessageTable::A, 63, kJapanese, "故障コード:", "prefix of every fault report"},
    {MessageTable::A, 83, kEnglish, "BURN", "button caption"},
    {MessageTable::A, 83, kTraditional, "燒錄", "button caption"},
    {MessageTable::A, 83, kSimplified, "烧录", "button caption"},
    {MessageTable::A, 83, kJapanese, "焼く", "button caption"},
    {MessageTable::B, 0, kTraditional, "燒錄檔案總管", "download window title"},
    {MessageTable::B, 0, kSimplified, "File Manager", "only Traditional was translated"},
    {MessageTable::B, 0, kJapanese, "File Manager", "only Traditional was translated"},
    {MessageTable::B, 1, kTraditional, "下載", "download list caption"},
    {MessageTable::B, 1, kSimplified, "Download list", "only Traditional was translated"},
    {MessageTable::B, 1, kJapanese, "Download list", "only Traditional was translated"},
    {MessageTable::A, 9, kEnglish,
     "The S/N(Serial Number) and loaded files(listed on right half region) were detected.\r\n"
     "Please click the [LOAD] button to select the vehicle diagnostic files(.BN).\r\n"
     "These software will be listed on the left half region after loaded.\r\n"
     "Burn the software to the cartidge or VORTA-II by clicking the [BURN] button Please pass "
     "the S/N to your distributor. Click the [LOAD] button and the select file will be download "
     "to the cartridge.",
     "long help text with CR LF breaks and the shipped spelling"},
    {MessageTable::A, 87, kEnglish,
     "File system is tool old(or no file system), Do you want to Update?",
     "shipped spelling is not corrected"},
    {MessageTable::B, 46, kEnglish,
     "Welcom to use Auto-Update system\r\n\r\nPlease plug USB cable to SCANNER!\r\n\r\nor",
     "shipped spelling and blank lines"},
    {MessageTable::B, 12, kEnglish,
     "if you want to request a new order, please input KDX number(8 digitals, ex. 00018000):",
     "order prompt"},
};

TEST(MessageTables, TellingRowsHaveTheirShippedTexts) {
    for (const auto& row : kTellingRows) {
        // The trace joins table and row, so a failure in the Japanese "Detecting..." row is
        // reported as A24 language 3, followed by its reason.
        SCOPED_TRACE(testing::Message() << (row.table == MessageTable::A ? "A" : "B") << row.n
                                        << " language " << row.language << ": " << row.why);
        EXPECT_EQ(Get_Message(row.table, row.n, row.language), row.expected);
    }
}

// The window's version caption and the package are one version: 8.0.0 is shown as V8.00.
TEST(MessageTables, TheVersionCaptionNamesThePackageVersion) {
    const std::string version = KADEXA_VERSION;
    const auto dot = version.find('.');
    // If there is no first dot, dot is npos and dot + 1 wraps to 0. The second search then finds
    // nothing either, so the one assertion below covers both missing dots.
    const auto dot2 = version.find('.', dot + 1);
    ASSERT_NE(dot2, std::string::npos) << version;
    // The first dot is kept and the second dropped. For 8.0.0 the dots are at 1 and 3, so the
    // parts "8", "0" and "0" give V8.00. Nothing is padded: 8.1.12 would give V8.112.
    const std::string shown = "V" + version.substr(0, dot) + "." +
                              version.substr(dot + 1, dot2 - dot - 1) + version.substr(dot2 + 1);
    for (int language : {kEnglish, kTraditional, kSimplified, kJapanese})
        EXPECT_EQ(Get_Message(MessageTable::A, 1, language), shown) << language;
}

TEST(MessageTables, HoldFourLanguagesPerMessage) {
    // 368 is 92 messages of four texts and 260 is 65 of them, so the last rows are A91 and B64.
    EXPECT_EQ(message_table_a().size(), 368u);
    EXPECT_EQ(message_table_b().size(), 260u);
}

TEST(MessageTables, ConcatenationBlanksSurviveInEveryLanguage) {
    for (int language = 0; language < 4; ++language) {
        SCOPED_TRACE(testing::Message() << "language " << language);
        const std::string items = Get_Message(MessageTable::A, 50, language);
        // An empty text must stop the test here, because front() and back() on an empty string are
        // undefined.
        ASSERT_FALSE(items.empty());
        EXPECT_EQ(items.front(), ' ') << "the count goes directly before A50";
        const std::string last_update = Get_Message(MessageTable::B, 53, language);
        ASSERT_FALSE(last_update.empty());
        EXPECT_EQ(last_update.back(), ' ') << "the date goes directly after B53";
    }
    EXPECT_EQ(Get_Message(MessageTable::A, 50, kEnglish), " items??");
    EXPECT_EQ(Get_Message(MessageTable::B, 53, kEnglish), "The last software update is ");
    EXPECT_EQ(Get_Message(MessageTable::B, 63, kEnglish), "SCANNER Serial Number: ");
}

TEST(MessageTables, OutOfRangeGivesEmptyText) {
    // A92 and B65 are the first rows past the end of their tables.
    EXPECT_EQ(Get_Message(MessageTable::A, 92, kEnglish), "");
    EXPECT_EQ(Get_Message(MessageTable::B, 65, kEnglish), "");
    // The language needs a check of its own. Row 0 with language 4 would compute element 4, which
    // lies inside the table and is the English text of A1.
    EXPECT_EQ(Get_Message(MessageTable::A, 0, 4), "") << "language past the last";
    // Here too the computed element would be inside the table: 4 * 64 - 1 is 255, the Japanese
    // text of B63.
    EXPECT_EQ(Get_Message(MessageTable::B, 64, -1), "") << "negative language";
    EXPECT_EQ(Get_Message(MessageTable::A, static_cast<std::size_t>(-1), kEnglish), "")
        << "a huge number must not wrap into the table";
}

// The count is in messages, not in elements; the loops over it reach the single texts through
// element().
struct Table {
    MessageTable id;
    std::string_view name;
    std::size_t count;
};

constexpr std::array<Table, 2> kTables = {
    Table{MessageTable::A, "A", kMessageCountA},
    Table{MessageTable::B, "B", kMessageCountB},
};

std::span<const std::string_view> elements_of(MessageTable id) {
    return id == MessageTable::A ? message_table_a() : message_table_b();
}

// Reads the table directly, without going through Get_Message(). A24 in Japanese is element 4 * 24
// + 3 = 99. There is no range check, so callers must keep n below the table's count and language
// between 0 and 3.
std::string_view element(MessageTable id, std::size_t n, int language) {
    return elements_of(id)[kLanguageCount * n + static_cast<std::size_t>(language)];
}

// Decodes one character per turn and checks its length, its continuation bytes and its final
// value. Empty text is valid.
bool is_valid_utf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        // char may be signed, in which case a byte such as 0xE6 would be negative and miss all the
        // ranges below.
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        char32_t code = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            // 0xC0 and 0xC1 are outside this range because they could only begin overlong forms of
            // ASCII. That is why the overlong check further down needs no case for two bytes.
            extra = 1;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2;
            code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            // A lead of 0xF4 can still reach beyond U+10FFFF, so the decoded value is compared
            // with that limit at the end.
            extra = 3;
            code = lead & 0x07;
        } else {
            // Continuation bytes 0x80 to 0xBF end up here when they stand where a character should
            // start, as do 0xC0, 0xC1 and 0xF5 upward.
            return false;
        }
        // i + extra is the index of the last byte needed. For "\xE6\xAA" that is 2 while the size
        // is 2, so the text is rejected before anything past its end is read.
        if (i + extra >= text.size()) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits. E6 AA 94 starts with 6, becomes 0x1AA after AA
            // and 0x6A94 after 94, which is the character 檔.
            code = (code << 6) | (next & 0x3F);
        }
        // A value that would fit in a shorter sequence is overlong: three bytes must give at least
        // 0x800 and four at least 0x10000.
        const bool overlong = (extra == 2 && code < 0x800) || (extra == 3 && code < 0x10000);
        // ED A0 80 has well-formed bytes but decodes to 0xD800, a surrogate, which UTF-8 does not
        // allow.
        const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
        if (overlong || surrogate || code > 0x10FFFF) return false;
        i += extra + 1;
    }
    return true;
}

// The validator is tested on its own because one that accepted everything would let the table test
// below pass without checking anything.
TEST(MessageTables, ValidatorRejectsBrokenUtf8) {
    EXPECT_TRUE(is_valid_utf8("檔案 ok"));
    EXPECT_FALSE(is_valid_utf8("\xE6\xAA"));      // cut multi-byte sequence
    EXPECT_FALSE(is_valid_utf8("\xC0\xAF"));      // overlong
    EXPECT_FALSE(is_valid_utf8("\xED\xA0\x80"));  // surrogate
    EXPECT_FALSE(is_valid_utf8("a\x80z"));        // stray continuation byte
}

TEST(MessageTables, EveryElementIsValidUtf8) {
    for (const auto& table : kTables) {
        const auto elements = elements_of(table.id);
        for (std::size_t i = 0; i < elements.size(); ++i) {
            // Dividing by the language count turns the flat index back into a message and a
            // language: element 99 is reported as A24 language 3.
            SCOPED_TRACE(testing::Message() << table.name << (i / kLanguageCount) << " language "
                                            << (i % kLanguageCount));
            EXPECT_TRUE(is_valid_utf8(elements[i]));
        }
    }
}

// Two tests depend on this list: one requires these rows to be empty, and the translation test
// skips them. Giving such a row a text means removing it here.
bool is_reserved(MessageTable id, std::size_t n) {
    return id == MessageTable::A && (n == 61 || n == 62 || n == 79 || n == 80);
}

TEST(MessageTables, ReservedRowsAreEmptyAndEveryOtherRowHasAllFourTexts) {
    for (const auto& table : kTables) {
        for (std::size_t n = 0; n < table.count; ++n) {
            for (int language = 0; language < 4; ++language) {
                SCOPED_TRACE(testing::Message() << table.name << n << " language " << language);
                // Comparing the two booleans checks both directions: a reserved row with text
                // fails, and so does any other row with an empty text.
                EXPECT_EQ(element(table.id, n, language).empty(), is_reserved(table.id, n));
            }
        }
    }
}

TEST(MessageTables, SectionsEndExactlyAtTheirMarkers) {
    struct Marker {
        MessageTable table;
        std::size_t n;
    };
    // A91 and B64 are the last rows of their tables, while B30 and B43 end sections inside table
    // B. Adding or removing a message before one of them shifts it and fails this test.
    constexpr Marker kMarkers[] = {
        {MessageTable::A, 91}, {MessageTable::B, 30}, {MessageTable::B, 43}, {MessageTable::B, 64}};
    for (const auto& table : kTables) {
        for (std::size_t n = 0; n < table.count; ++n) {
            bool is_marker = false;
            for (const auto& marker : kMarkers)
                is_marker = is_marker || (marker.table == table.id && marker.n == n);
            SCOPED_TRACE(testing::Message() << table.name << n);
            // This also fails when the marker text turns up in a row that is not listed, not just
            // when a listed row lacks it.
            EXPECT_EQ(element(table.id, n, kEnglish) == "prompt_list_end", is_marker);
            if (is_marker) {
                EXPECT_EQ(element(table.id, n, kTraditional), "顯示結尾");
                EXPECT_EQ(element(table.id, n, kSimplified), "显示结尾");
                // The Japanese marker is the English one unchanged, which is why these four rows
                // also have Japanese entries in kKeptEnglish.
                EXPECT_EQ(element(table.id, n, kJapanese), "prompt_list_end");
            }
        }
    }
}

bool has_non_ascii(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return true;
    return false;
}

// Rows the shipped tables leave in English: versions, bare tokens, and the few never translated.
struct KeptEnglish {
    MessageTable table;
    std::size_t n;
    int language;  // -1: every language
};

// These entries are requirements and not mere exemptions: the test below demands that a listed
// text equal the English one, so an entry must be removed once its row is translated.
constexpr KeptEnglish kKeptEnglish[] = {
    {MessageTable::A, 1, -1},          {MessageTable::A, 18, -1},
    {MessageTable::A, 2, kJapanese},   {MessageTable::A, 25, kJapanese},
    {MessageTable::A, 26, kJapanese},  {MessageTable::A, 91, kJapanese},
    {MessageTable::B, 0, kSimplified}, {MessageTable::B, 0, kJapanese},
    {MessageTable::B, 1, kSimplified}, {MessageTable::B, 1, kJapanese},
    {MessageTable::B, 3, -1},          {MessageTable::B, 13, -1},
    {MessageTable::B, 30, kJapanese},  {MessageTable::B, 32, -1},
    {MessageTable::B, 43, kJapanese},  {MessageTable::B, 45, -1},
    {MessageTable::B, 64, kJapanese},
};

// An entry with language -1 matches whichever language is asked for; otherwise table, row and
// language must all agree.
bool kept_english(MessageTable id, std::size_t n, int language) {
    for (const auto& kept : kKeptEnglish)
        if (kept.table == id && kept.n == n && (kept.language == -1 || kept.language == language))
            return true;
    return false;
}

TEST(MessageTables, EverySentenceIsTranslated) {
    for (const auto& table : kTables) {
        for (std::size_t n = 0; n < table.count; ++n) {
            // Reserved rows have no text, so they would fail the non-ASCII check below.
            if (is_reserved(table.id, n)) continue;
            for (int language = 1; language < 4; ++language) {
                SCOPED_TRACE(testing::Message() << table.name << n << " language " << language);
                const std::string_view text = element(table.id, n, language);
                if (kept_english(table.id, n, language)) {
                    EXPECT_EQ(text, element(table.id, n, kEnglish));
                } else {
                    // A text counts as translated if it holds at least one non-ASCII byte, which
                    // Chinese or Japanese writing brings with it. English words may stand beside
                    // it, so product names do no harm.
                    EXPECT_TRUE(has_non_ascii(text)) << text;
                }
            }
        }
    }
}

std::size_t count_of(std::string_view text, std::string_view part) {
    std::size_t count = 0;
    // The search resumes one character after the last match, so overlapping matches would count
    // separately. The parts counted here cannot overlap: "\r\n\r\n" gives 2.
    for (auto at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Names and numbers that a translation must carry over unchanged.
constexpr std::string_view kTokens[] = {"[LOAD]",   "[BURN]",     "[Kadexa File Manager]",
                                        "VORTA-II", "Kadexa",     "USB",
                                        "S/N",      "KDX_NO:",    "KDX3",
                                        "OBDII",    "R47(v4.00)", "KORVELIN",
                                        "00018000", "0001601C"};

TEST(MessageTables, TranslationsKeepLineBreaksEdgeBlanksAndTokens) {
    for (const auto& table : kTables) {
        for (std::size_t n = 0; n < table.count; ++n) {
            const std::string_view english = element(table.id, n, kEnglish);
            // Reserved rows are skipped, as they have no first or last character to compare.
            if (english.empty()) continue;
            for (int language = 1; language < 4; ++language) {
                SCOPED_TRACE(testing::Message() << table.name << n << " language " << language);
                const std::string_view text = element(table.id, n, language);
                ASSERT_FALSE(text.empty());
                // The number of breaks must agree, though not their places. The English text of
                // B46 has four, so its translations need four as well.
                EXPECT_EQ(count_of(text, "\r\n"), count_of(english, "\r\n"));
                // Each CR LF contains one CR and one LF, so equal counts here and in the next
                // check mean that neither character stands alone.
                EXPECT_EQ(count_of(text, "\r"), count_of(text, "\r\n")) << "bare CR";
                EXPECT_EQ(count_of(text, "\n"), count_of(text, "\r\n")) << "bare LF";
                // Comparing booleans means that a blank added by a translation fails just like one
                // that was lost. Such blanks matter where a number or a date is joined to the
                // text.
                EXPECT_EQ(text.front() == ' ', english.front() == ' ');
                EXPECT_EQ(text.back() == ' ', english.back() == ' ');
                for (const auto token : kTokens) {
                    // A token is required only where the English text has it, and one occurrence
                    // is enough. The search is case-sensitive, so a name written with other
                    // capitals counts as missing.
                    if (english.find(token) != std::string_view::npos) {
                        EXPECT_NE(text.find(token), std::string_view::npos) << token;
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace kadexa
