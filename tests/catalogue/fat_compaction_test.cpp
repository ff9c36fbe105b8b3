// The FAT image build's compaction: free slots vanish, the old layout is upgraded, legacy
// descriptions become UTF-8 once and for all, and no more than 256 entries are kept.
#include "core/catalogue/fat_compaction.h"

#include <gtest/gtest.h>

#include "core/catalogue/fat_sector.h"
#include "core/catalogue/system_version.h"
#include "core/catalogue/utf8_check.h"
#include "support/card_image_builder.h"

namespace kadexa::catalogue {
namespace {

using test::fat_entry;

std::string description(const KDX_FatData& e) {
    return std::string(reinterpret_cast<const char*>(e.Info.data() + 1));
}

TEST(FatCompaction, FreeSlotsVanishAndTheRestKeepTheirOrder) {
    std::vector<KDX_FatData> slots{fat_entry(2, "SYSTEM", 0, 8), fat_entry(0, "", 0, 0),
                                   fat_entry(2, "BMW", 8, 4), fat_entry(0, "gone", 12, 3),
                                   fat_entry(2, "FORD", 12, 3)};
    const CompactedCatalogue c = compact_catalogue(slots, "CP1252");
    ASSERT_EQ(c.entries.size(), 3u);
    EXPECT_EQ(fat_text(c.entries[0].Name), "SYSTEM");
    EXPECT_EQ(fat_text(c.entries[1].Name), "BMW");
    EXPECT_EQ(fat_text(c.entries[2].Name), "FORD");
    EXPECT_EQ(c.entries[2], slots[4]) << "a sound entry passes unchanged";
    EXPECT_EQ(c.dropped, 0u);
}

TEST(FatCompaction, MoreThan256UsedEntriesKeepTheFirst256) {
    std::vector<KDX_FatData> slots;
    for (std::uint32_t i = 0; i < 260; ++i) slots.push_back(fat_entry(2, "E", i, 1));
    slots.insert(slots.begin() + 3, fat_entry(0, "", 0, 0));  // a free slot does not count
    const CompactedCatalogue c = compact_catalogue(slots, "CP1252");
    ASSERT_EQ(c.entries.size(), 256u);
    EXPECT_EQ(c.dropped, 4u);
    EXPECT_EQ(c.entries.back().Start, 255u);
}

TEST(FatCompaction, DescriptionsAreUpgradedOnce) {
    std::string long_big5;  // 47 Big5 characters: 141 UTF-8 bytes, cut to 31 characters
    for (int i = 0; i < 47; ++i) long_big5 += "\xBC\xC6";
    struct Case {
        const char* why;
        std::uint8_t kind;
        std::string text;
        std::uint8_t type_byte;
        std::string expected;
    };
    const Case cases[] = {
        {"an old-layout entry in Big5", 1, "\xC4\x5F\xB0\xA8\\E90", 0x42,
         "\xE5\xAF\xB6\xE9\xA6\xAC\\E90"},
        {"an old-layout entry already UTF-8 keeps its text", 1, "\xE5\xAF\xB6\\E90", 0x42,
         "\xE5\xAF\xB6\\E90"},
        {"an old-layout entry in ASCII", 1, "Ford\\Focus", 0x07, "Ford\\Focus"},
        {"a current entry in UTF-8 is unchanged", 2, "\xE5\xAF\xB6\xE9\xA6\xAC\\E90", 0x11,
         "\xE5\xAF\xB6\xE9\xA6\xAC\\E90"},
        {"a long legacy text is cut on a character", 2, long_big5, 0x33,
         [] {
             std::string s;
             for (int i = 0; i < 31; ++i) s += "\xE6\x95\xB8";  // U+6578
             return s;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const KDX_FatData slot = fat_entry(c.kind, "X", 0, 1, c.text, "V1", "", c.type_byte);
        const std::vector<KDX_FatData> slots{slot};
        const CompactedCatalogue once = compact_catalogue(slots, "CP950");
        ASSERT_EQ(once.entries.size(), 1u);
        const KDX_FatData& e = once.entries[0];
        EXPECT_EQ(e.Kind, 2);
        EXPECT_EQ(e.Info[127], c.type_byte);
        if (c.kind == 1) {
            EXPECT_EQ(e.Info[29], 0) << "the old type byte place is cleared";
        }
        EXPECT_EQ(description(e), c.expected);
        EXPECT_LE(description(e).size(), 95u);
        EXPECT_TRUE(Isutf8(e.Info, 96));

        // A second build finds nothing to convert, and the sector carries the entry as it is.
        const CompactedCatalogue twice = compact_catalogue(once.entries, "CP950");
        EXPECT_EQ(twice.entries, once.entries);
        const auto back = read_fat_sector(write_fat_sector({}, once.entries).bytes, 100);
        EXPECT_EQ(back.entries[0], e);
    }
}

TEST(FatCompaction, LegacyBytesBehindTheTextDoNotSurviveTheConversion) {
    // Shift-JIS "nichi", a NUL, and legacy bytes behind it. The three UTF-8 bytes overwrite the
    // NUL's place; a tail left standing would make the next build convert the text again.
    std::string text = "\x93\xFA";
    text += '\0';
    text += "\x96\x7B\x96\x7B";
    const std::vector<KDX_FatData> slots{fat_entry(2, "X", 0, 1, text, "V1", "", 0x09)};
    const CompactedCatalogue once = compact_catalogue(slots, "CP932");
    const KDX_FatData& e = once.entries[0];
    EXPECT_EQ(description(e), "\xE6\x97\xA5");
    for (std::size_t i = 4; i < 127; ++i) EXPECT_EQ(e.Info[i], 0) << i;
    EXPECT_EQ(e.Info[127], 0x09);
    EXPECT_EQ(compact_catalogue(once.entries, "CP932").entries, once.entries);
}

TEST(FatCompaction, AnOldLayoutUtf8TextIsNotConvertedOnTheNextBuild) {
    // Old-layout UTF-8 text with bytes behind its type byte that are not UTF-8: once the entry
    // is in the current layout those bytes would fall inside the 96-byte test.
    KDX_FatData old = fat_entry(1, "X", 0, 1, "\xE5\xAF\xB6", "V1", "", 0x42);
    old.Info[40] = 0xFF;
    const CompactedCatalogue once = compact_catalogue(std::vector{old}, "CP950");
    EXPECT_EQ(description(once.entries[0]), "\xE5\xAF\xB6");
    EXPECT_EQ(once.entries[0].Info[40], 0);
    EXPECT_EQ(once.entries[0].Info[127], 0x42);
    EXPECT_EQ(compact_catalogue(once.entries, "CP950").entries, once.entries);
}

KDX_FatData obdii(std::string_view version, std::string_view name = "OBDII") {
    return fat_entry(2, name, 0, 8, "", version);
}

TEST(SystemVersion, OldObdiiVersionsAreTooOld) {
    struct Case {
        const char* why;
        std::string_view name, version;
        bool too_old;
    };
    constexpr Case cases[] = {
        {"V3.40 of the 91 series", "OBDII", "91-R47 V3.40", true},
        {"V3.50 is fine", "OBDII", "91-R47 V3.50", false},
        {"V4.00 is fine", "OBDII", "91-R47 V4.00", false},
        {"V2.90", "OBDII", "91 V2.90", true},
        {"a lower-case v of the 51 series", "OBDII", "51 v3.49", true},
        {"no dot two places after the V", "OBDII", "91 V340", false},
        {"V10.0 has no dot two places after the V", "OBDII", "91 V10.0", false},
        {"no V at all", "OBDII", "91 3.40", false},
        {"another series", "OBDII", "92 V3.40", false},
        {"another name", "SYSTEM", "91 V3.40", false},
        {"a name that only begins with OBDII", "OBDII2", "91 V3.40", false},
        {"the dot in the last place leaves no minor digit", "OBDII", "91xxxxxxxxxxxxxxxxxxxxxV3.",
         true},
        {"the V in the last place", "OBDII", "91xxxxxxxxxxxxxxxxxxxxxxxV", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(system_too_old(obdii(c.version, c.name)), c.too_old);
    }
}

}  // namespace
}  // namespace kadexa::catalogue
