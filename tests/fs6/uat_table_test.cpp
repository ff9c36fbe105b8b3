// The unit allocation table's formatted chains, check word and unit codec.
#include "core/fs6/uat_table.h"

#include <gtest/gtest.h>

#include <vector>

namespace kadexa::fs6 {
namespace {

// Builds the unit allocation table for cards of several sizes and checks its links, its check word
// and its byte form. A format lays three chains over one array: the directory units from 0, the
// free units from D, and the table's own units up to N - 1, each ending in 0. The check word
// brings the sum of the entries to 0, so a direct change shows until refresh_check_word runs.
TEST(Fs6Uat, FormatLinksTheThreeChainsAndSumsToZero) {
    struct Case {
        std::uint32_t n;
        std::uint32_t first_past_card;  // entries from here to A − 3 are 0xFFFFFFFF
        const char* why;
    };
    constexpr Case cases[] = {
        {15000, 15000, "one table unit, entries 15,000 to 16,381 past the card"},
        {16382, 16382, "units plus two fill the table: no entry past the card"},
        {16383, 16383, "a second table unit"},
        {32768, 32768, "the worked example"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Tables t = make_tables(c.n);
        format_uat(t);
        const auto& e = t.UnitAllocTable;
        const std::uint32_t a = t.layout.aligned, d = t.D(), n = t.N, tt = t.T();
        EXPECT_EQ(uat_sum(e), 0u);
        EXPECT_TRUE(uat_check_ok(e));
        EXPECT_EQ(e[a - 2], kMarker);
        for (std::uint32_t u = 0; u + 1 < d; ++u) ASSERT_EQ(e[u], u + 1);
        EXPECT_EQ(e[d - 1], 0u);
        for (std::uint32_t u = d; u + 1 < n - tt; ++u) ASSERT_EQ(e[u], u + 1);
        EXPECT_EQ(e[n - tt - 1], 0u) << "the free list ends before the UAT";
        EXPECT_EQ(e[n - 1], 0u);
        // Counts the entries past the card: with 15000 units there must be 16384 - 2 - 15000 =
        // 1382 of them, and with 16382 none.
        std::uint32_t past = 0;
        for (std::uint32_t u = c.first_past_card; u + 2 < a; ++u) past += e[u] == kNoUnit;
        EXPECT_EQ(past, a - 2 - c.first_past_card);
        for (std::uint8_t flag : t.UAT_Dirty) EXPECT_EQ(flag, 1);
    }
}

TEST(Fs6Uat, UnitsRoundTripBigEndianAndReadersCheckSizes) {
    Tables t = make_tables(16383);
    format_uat(t);
    std::vector<std::uint8_t> unit(kUnitBytes);
    encode_uat_unit(t.UnitAllocTable, 1, unit);
    EXPECT_TRUE(uat_marker_present(unit));
    EXPECT_EQ(unit[kMarkerOffset], 'K');
    EXPECT_EQ(unit[kMarkerOffset + 3], '6');
    // Filled with 7 so that an entry the decode skipped would show. Unit 1 covers only the second
    // half, so just that half is compared.
    std::vector<std::uint32_t> back(t.UnitAllocTable.size(), 7);
    EXPECT_TRUE(decode_uat_unit(unit, 1, back));
    EXPECT_TRUE(std::equal(back.begin() + kUatEntriesPerUnit, back.end(),
                           t.UnitAllocTable.begin() + kUatEntriesPerUnit));
    EXPECT_FALSE(decode_uat_unit(std::span(unit).first(100), 0, back)) << "short unit";
    EXPECT_FALSE(decode_uat_unit(unit, 2, back)) << "unit past the table";
    EXPECT_FALSE(uat_marker_present(std::span(unit).first(kUnitBytes - 1)));
}

TEST(Fs6Uat, CheckWordFollowsChangesAndMarksOnlyItsUnit) {
    Tables t = make_tables(16383);
    format_uat(t);
    t.UAT_Dirty.assign(t.UAT_Dirty.size(), 0);
    // A direct write sets no flag, and refresh_check_word marks only the last unit. Unit 0, which
    // holds entry 5, stays unmarked, so code that writes entries this way must mark their unit
    // itself.
    t.UnitAllocTable[5] = 77;  // changed behind the table's back
    EXPECT_FALSE(uat_check_ok(t.UnitAllocTable));
    refresh_check_word(t);
    EXPECT_TRUE(uat_check_ok(t.UnitAllocTable));
    EXPECT_EQ(t.UAT_Dirty[0], 0);
    EXPECT_EQ(t.UAT_Dirty[1], 1);
}

}  // namespace
}  // namespace kadexa::fs6
