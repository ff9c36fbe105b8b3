// The UTF-8 test and the conversion of legacy descriptions from the system code page.
#include "core/catalogue/code_page.h"

#include <gtest/gtest.h>

#include "core/app/build_settings.h"
#include "core/catalogue/utf8_check.h"
#include "support/bn_builder.h"

namespace kadexa::catalogue {
namespace {

// Checks the steps that turn a description into UTF-8, first one by one and then on whole entries
// through upgrade_description. Isutf8 tells whether a text is UTF-8 already, code_page_to_utf8
// converts one that is not, and cut_utf8 shortens without splitting a character. buffer puts the
// text at byte 1 behind 0xFF, which no UTF-8 text contains, so a walk that began at byte 0 would
// fail. Descriptions start at byte 1 of Info in the same way.
std::vector<std::uint8_t> buffer(std::string_view text) {
    std::vector<std::uint8_t> b(text.size() + 1, 0xFF);  // byte 0 is a mark, never tested
    std::copy(text.begin(), text.end(), b.begin() + 1);
    return b;
}

TEST(Isutf8, WalksBytesOneToL) {
    struct Case {
        const char* why;
        std::string_view text;
        std::size_t L;
        bool utf8;
    };
    // L limits where a character may start, not where it ends. In "ab" plus a three-byte character
    // with L = 3, that character starts at byte 3 and ends at 5, which passes as long as the
    // buffer has a byte 5.
    constexpr Case cases[] = {
        {"ASCII", "Ford\\Focus", 10, true},
        {"two-, three- and four-byte characters", "\xC3\xBC\xE6\x97\xA5\xF0\x9F\x98\x80", 9, true},
        {"NUL counts as a single byte", std::string_view("a\0b", 3), 3, true},
        {"a Windows-1252 umlaut", "M\xFCnchen", 7, false},
        {"a lone continuation byte", "a\x80", 2, false},
        {"a lead byte missing its continuation", "\xE6\x97x", 3, false},
        {"the last character may end beyond L", "ab\xE6\x97\xA5", 3, true},
        {"but not beyond the buffer", "ab\xE6\x97", 3, false},
        {"bytes after L are not tested", "ab\xFF", 2, true},
        {"0xF8 is no lead byte", "\xF8\x80\x80\x80\x80", 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(Isutf8(buffer(c.text), c.L), c.utf8);
    }
    // L may be larger than the buffer; with nothing after the mark there is nothing to refuse.
    const std::vector<std::uint8_t> mark_only{0xFF};
    EXPECT_TRUE(Isutf8(mark_only, 10));  // byte 0 is not tested
}

TEST(Isutf8, TextFormTestsTheTextAndItsNul) {
    EXPECT_TRUE(Isutf8str("Screenshot 01"));
    EXPECT_TRUE(Isutf8str("\xE6\x97\xA5\xE6\x9C\xAC"));
    // 0x93 has the form of a continuation byte and cannot begin a character.
    EXPECT_FALSE(Isutf8str("\x93\xFA\x96\x7B"));  // Shift-JIS
    EXPECT_TRUE(Isutf8str(""));
}

TEST(CodePage, DefaultFollowsTheLanguage) {
    EXPECT_EQ(default_system_code_page(kEnglish), "CP1252");
    EXPECT_EQ(default_system_code_page(kTraditionalChinese), "CP950");
    EXPECT_EQ(default_system_code_page(kSimplifiedChinese), "CP936");
    EXPECT_EQ(default_system_code_page(kJapanese), "CP932");
}

TEST(CodePage, ConvertsEachLegacyCodePage) {
    struct Case {
        const char* why;
        const char* code_page;
        std::string_view legacy;
        std::string_view utf8;
    };
    // A second byte can be an ASCII value, such as 0x5F in the Big5 case, so bytes have to be
    // taken in pairs. The literal with 0xA0 is split because the B after it is a hex digit and
    // would join the escape.
    constexpr Case cases[] = {
        {"Windows-1252 umlaut and euro", "CP1252", "M\xFCnchen \x80",
         "M\xC3\xBCnchen \xE2\x82\xAC"},
        {"Big5 (\"BMW\" in Chinese: bao ma)", "CP950", "\xC4\x5F\xB0\xA8",
         "\xE5\xAF\xB6\xE9\xA6\xAC"},
        {"GBK (bao ma)", "CP936", "\xB1\xA6\xC2\xED", "\xE5\xAE\x9D\xE9\xA9\xAC"},
        {"Shift-JIS (nihon)", "CP932", "\x93\xFA\x96\x7B", "\xE6\x97\xA5\xE6\x9C\xAC"},
        {"an undefined byte becomes ?", "CP932",
         "A\xA0"
         "B",
         "A?B"},
        {"a cut double-byte character at the end", "CP950", "A\xBC", "A?"},
        {"an unknown code page keeps ASCII", "NO-SUCH-PAGE", "ok\xFC", "ok?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(code_page_to_utf8(c.legacy, c.code_page), c.utf8);
    }
}

TEST(CodePage, CutsAtACharacterBoundary) {
    // The limit counts bytes: four would end inside the last character, so the whole of it goes
    // and two bytes remain.
    EXPECT_EQ(cut_utf8("ab\xE6\x97\xA5", 4), "ab");
    EXPECT_EQ(cut_utf8("ab\xE6\x97\xA5", 5), "ab\xE6\x97\xA5");
    EXPECT_EQ(cut_utf8("abc", 2), "ab");
}

// Copies the text to Info[1] with no length check and no NUL; description needs a zero byte
// somewhere after it.
KDX_FatData with_description(std::uint8_t kind, std::string_view text) {
    KDX_FatData e = test::entry(kind, "X", 0, 1);
    std::copy(text.begin(), text.end(), e.Info.begin() + 1);
    return e;
}

std::string description(const KDX_FatData& e) {
    return std::string(reinterpret_cast<const char*>(e.Info.data() + 1));
}

TEST(UpgradeDescription, Utf8IsKeptLegacyIsConverted) {
    KDX_FatData kept = with_description(2, "\xE5\xAF\xB6\xE9\xA6\xAC\\X5");
    kept.Info[127] = 9;
    const KDX_FatData before = kept;
    // False means the entry was left alone, which the comparison with the earlier copy confirms.
    EXPECT_FALSE(upgrade_description(kept, "CP950"));
    EXPECT_EQ(kept, before);

    KDX_FatData legacy = with_description(2, "\xC4\x5F\xB0\xA8\\X5");
    legacy.Info[127] = 9;
    EXPECT_TRUE(upgrade_description(legacy, "CP950"));
    EXPECT_EQ(description(legacy), "\xE5\xAF\xB6\xE9\xA6\xAC\\X5");
    EXPECT_EQ(legacy.Info[127], 9);
    EXPECT_EQ(legacy.Kind, 2);
}

TEST(UpgradeDescription, LongTextsAreCutAtNinetyFiveBytesOnACharacter) {
    // 47 Big5 characters (94 bytes) become 141 UTF-8 bytes; 31 whole characters fit in 95.
    std::string legacy;
    for (int i = 0; i < 47; ++i) legacy += "\xBC\xC6";
    KDX_FatData e = with_description(2, legacy);
    e.Info[127] = 0x33;
    EXPECT_TRUE(upgrade_description(e, "CP950"));
    // 31 characters of three bytes make 93, and the two bytes left of the 95 cannot hold another.
    EXPECT_EQ(description(e).size(), 93u);
    EXPECT_TRUE(Isutf8(e.Info, 96));
    EXPECT_EQ(e.Info[127], 0x33);
}

TEST(UpgradeDescription, OldLayoutEntryKeepsItsTypeByteWhenConverted) {
    // 14 Big5 characters fill the 28-byte old-layout description and need 42 bytes in UTF-8.
    std::string legacy;
    for (int i = 0; i < 14; ++i) legacy += "\xBC\xC6";
    KDX_FatData e = with_description(1, legacy);
    // In Kind 1 the type byte comes right after the 28 description bytes. The converted text would
    // run over Info[29], so the entry becomes Kind 2 and the byte moves to Info[127].
    e.Info[29] = 0x5A;
    EXPECT_TRUE(upgrade_description(e, "CP950"));
    EXPECT_EQ(e.Kind, 2);
    EXPECT_EQ(e.Info[127], 0x5A);
    // The 13 characters give 39 bytes, and the half one adds the question mark.
    EXPECT_EQ(description(e).size(), 40u);  // 27 legacy bytes: 13 whole characters and a half
    EXPECT_EQ(description(e).back(), '?');

    // ASCII is valid UTF-8 as it stands, so nothing is converted and the old layout stays.
    KDX_FatData ascii = with_description(1, "Ford");
    ascii.Info[29] = 0x5A;
    EXPECT_FALSE(upgrade_description(ascii, "CP950"));
    EXPECT_EQ(ascii.Kind, 1);
    EXPECT_EQ(ascii.Info[29], 0x5A);
}

}  // namespace
}  // namespace kadexa::catalogue
