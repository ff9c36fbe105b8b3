// The self-test of generations III to VI: an erase, progress marks each in its own piece,
// then "Z" with the sequence number, or 0xD0 where a sector fails.
#include <gtest/gtest.h>

#include "raw_test_support.h"

namespace kadexa::sim::testing {
namespace {

// Runs card self-tests on virtual time and checks the whole answer stream: how many pieces arrive,
// what they hold and when. Each case gets a fresh Bench and calls identify() before the two-byte
// command, which leaves the line on the generation's own settings; deliveries() then collects the
// output. The table-driven tests expect one piece more than the marks, for the closing answer,
// while the last test interrupts a run.
struct QcCase {
    int generation;
    std::optional<std::uint8_t> type;
    std::uint8_t command;
    std::size_t marks;
    const char* why;
};

constexpr QcCase kQcCases[] = {
    {3, 0x84, 0xA5, 3 * 256, "generation III STEP1: three marks per sector"},
    {3, 0x84, 0xA6, 2 * 256, "generation III STEP2: two marks per sector"},
    {4, std::nullopt, 0xA5, 384, "other generations count 128 sectors"},
    {5, std::nullopt, 0xA6, 256, "generation V STEP2"},
    {6, std::nullopt, 0xA5, 384, "generation VI before its command mode"},
};

TEST(QcStream, MarksThenDoneWithTheSequenceNumber) {
    for (const auto& c : kQcCases) {
        SCOPED_TRACE(c.why);
        Bench bench(card_config(c.generation, c.type));
        bench.identify();
        // Puts data on the card first; otherwise the blank check below would also pass if nothing
        // had been erased.
        program(bench, sector_header(0xA0, 2), Bytes(65536, 0x00));
        const std::uint64_t sent = bench.now;
        bench.write({c.command, 0x37});
        const auto pieces = bench.deliveries(2400000);
        // 768 marks give 769 pieces. This must hold before pieces is indexed, and a wrong count
        // ends the whole test, later cases included.
        ASSERT_EQ(pieces.size(), c.marks + 1);
        EXPECT_GT(pieces.front().at_ms - sent, 1000u) << "the first mark follows the erase";
        for (std::size_t i = 0; i < c.marks; ++i) {
            ASSERT_EQ(pieces[i].bytes.size(), 1u) << "mark " << i << " alone in its piece";
            EXPECT_TRUE(pieces[i].bytes[0] == 0x5B || pieces[i].bytes[0] == 0x5C);
            // The first mark has no predecessor to measure from.
            if (i) {
                EXPECT_GE(pieces[i].at_ms - pieces[i - 1].at_ms, 20u);
            }
        }
        EXPECT_EQ(pieces.back().bytes, (Bytes{0x5A, 0x37}));
        EXPECT_EQ(bench.card.flash().kept_blocks(), 0u) << "the card is left blank";
        EXPECT_EQ(bench.exchange({0x81, 0x70, 0xF1}, 3, 500), (Bytes{0x81, 0xB0, 0x31}));
    }
}

TEST(QcStream, FailureAtASector) {
    struct Case {
        std::uint8_t command;
        bool in_write;
        // Sectors count from 0, so five finish before sector 5 fails. A STEP1 verify failure gives
        // 3 * 5 + 3 = 18 marks: pieces[17] is 0x5C and pieces[18] is 0xD0.
        std::size_t marks_before;
        std::uint8_t last_mark;
        const char* why;
    };
    const Case cases[] = {
        {0xA5, false, 3 * 5 + 3, 0x5C, "STEP1 verify failure: after the sector's \\ (fault 1001)"},
        {0xA5, true, 3 * 5 + 1, 0x5B,
         "STEP1 write failure: after the sector's first [ (fault 1020)"},
        {0xA6, false, 2 * 5 + 2, 0x5C, "STEP2 verify failure"},
        {0xA6, true, 2 * 5 + 1, 0x5B, "STEP2 write failure"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Config config = card_config(3, 0x84);
        config.faults.qc_fail_sector = 5;
        config.faults.qc_fail_in_write = c.in_write;
        Bench bench(config);
        bench.identify();
        bench.write({c.command, 0x01});
        const auto pieces = bench.deliveries(2400000);
        ASSERT_EQ(pieces.size(), c.marks_before + 1);
        EXPECT_EQ(pieces[c.marks_before - 1].bytes, Bytes{c.last_mark});
        EXPECT_EQ(pieces.back().bytes, Bytes{0xD0});
    }
}

TEST(QcStream, IdentifyStopsARunningSelfTest) {
    Bench bench(card_config(4));
    bench.identify();
    bench.write({0xA5, 0x02});
    // Also takes these pieces out of the card, so the final check sees only output due after the
    // second identify().
    bench.deliveries(10500);  // the erase and a few marks
    bench.identify();
    EXPECT_TRUE(bench.deliveries(60000).empty());
}

}  // namespace
}  // namespace kadexa::sim::testing
