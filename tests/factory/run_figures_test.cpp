// The run's figures as pure functions: job addresses, counts of the sector table, bar
// positions and typed range ends.
#include "core/factory/run_figures.h"

#include <gtest/gtest.h>

namespace kadexa {
namespace {

TEST(RunFigures, AddressesAfterNSectors) {
    struct Case {
        const char* why;
        std::uint32_t n;
        const char* end;
        const char* size;
    };
    // Both texts are n * 65536 - 1 in 32 bits, except that the end address of no sector is held at
    // 0. For 1024 sectors that is 0x04000000 - 1; for 65536 the product wraps to 0 and the
    // subtraction gives FFFFFFFF.
    constexpr Case kCases[] = {
        {"no sector", 0, "00000000", "FFFFFFFF"},
        {"one sector", 1, "0000FFFF", "0000FFFF"},
        {"a full generation-III card", 1024, "03FFFFFF", "03FFFFFF"},
        {"65536 sectors wrap to 32 bits", 65536, "FFFFFFFF", "FFFFFFFF"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(factory::end_address_text(c.n), c.end);
        EXPECT_EQ(factory::job_size_text(c.n), c.size);
    }
}

TEST(RunFigures, CountsStopAtTheLimitAndTakeTheRightFlags) {
    // Records 0, 1, 2 and 5 carry a flag. Record 2 has both and counts once, which makes 4;
    // Rewrite alone is in 1, 2 and 5. A limit of 5 leaves out index 5, and a limit of 100 ends at
    // the table's six records.
    std::vector<SectorRecord> t(6);
    t[0].Data = 1;
    t[1].Rewrite = 1;
    t[2].Data = t[2].Rewrite = 1;
    t[5].Rewrite = 1;
    EXPECT_EQ(factory::count_marked(t, 6, factory::Marked::DataOrRewrite), 4u);
    EXPECT_EQ(factory::count_marked(t, 6, factory::Marked::Rewrite), 3u);
    EXPECT_EQ(factory::count_marked(t, 5, factory::Marked::Rewrite), 2u);
    EXPECT_EQ(factory::count_marked(t, 100, factory::Marked::Rewrite), 3u) << "past the table";
}

TEST(RunFigures, BarPositions) {
    EXPECT_EQ(factory::bar_position(0, 0, 100), 100) << "nothing to do is done";
    EXPECT_EQ(factory::bar_position(1, 3, 100), 33);
    EXPECT_EQ(factory::bar_position(7, 3, 100), 100) << "never past the end";
    // The product of 65535 and 0x7FFFFFFF needs more than 32 bits; the quotient is rounded down,
    // as 100 / 3 gives 33 above.
    EXPECT_EQ(factory::bar_position(65535, 65536, 0x7FFFFFFF), 0x7FFF7FFF);
}

TEST(RunFigures, TypedRangeEnds) {
    struct Case {
        const char* why;
        const char* text;
        // An optional, because every 32-bit value is a valid result and none is left to mean a
        // refusal.
        std::optional<std::uint32_t> want;
    };
    const Case kCases[] = {
        {"digits", "7F", 0x7F},
        {"lower case", "ff", 0xFF},
        {"eight digits", "FFFFFFFF", 0xFFFFFFFF},
        {"nine digits", "100000000", std::nullopt},
        {"empty", "", std::nullopt},
        {"a path", "../1", std::nullopt},
        {"a blank", "1 ", std::nullopt},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(factory::hex_sector_text(c.text), c.want);
    }
}

TEST(ProgressText, ThePhaseHowFarAndTheTimeLeftAtTheMeasuredRate) {
    struct Case {
        std::uint32_t done, total;
        std::uint64_t elapsed_ms;
        bool sectors;
        const char* text;
        const char* why;
    };
    constexpr Case cases[] = {
        {0, 48, 0, true, "Programming.....\n0 of 48 sectors", "nothing done: no rate yet"},
        {12, 48, 500, true, "Programming.....\n12 of 48 sectors", "under a second: no rate yet"},
        {12, 48, 10000, true, "Programming.....\n12 of 48 sectors, about 0:30 left",
         "a quarter in 10 s: 30 s more"},
        {1, 4000, 2001, true, "Programming.....\n1 of 4000 sectors, about 2:13:22 left",
         "hours, rounded up"},
        {48, 48, 40000, true, "Programming.....\n48 of 48 sectors", "done: nothing left"},
        {25, 100, 3000, false, "Programming.....\n25%, about 0:09 left", "a run in percent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(
            factory::progress_text("Programming.....", c.done, c.total, c.elapsed_ms, c.sectors),
            c.text);
    }
}

}  // namespace
}  // namespace kadexa
