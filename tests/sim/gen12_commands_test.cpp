// Generations I and II: 64 KB round trips, the two-step select of generation I, sector
// check and the per-sector Q.C. steps.
#include <gtest/gtest.h>

#include "gen12_test_support.h"

namespace kadexa::sim::testing {
namespace {

// Drives the card through framed commands and compares its answers with sums worked out from the
// test data. A normal transfer selects a sector, sends the transfer command, moves 65536 bytes and
// takes a closing frame with their sum and xor. The selection persists between commands, so check
// and Q.C. steps act on whatever sector was last fully selected. Answers carry the command code
// plus 0x40, for example 0x30 answered by 0x70, and an unacceptable command gets silence and in
// places a log entry.
TEST(Gen12Commands, RoundTripOnEverySectorShape) {
    struct Case {
        int generation;
        std::optional<std::uint8_t> type;
        std::uint8_t sector;
        const char* why;
    };
    const Case cases[] = {
        {1, std::nullopt, 0, "generation I, first chip"},
        {1, std::nullopt, 127, "generation I, last sector of the second chip"},
        {2, std::nullopt, 0x7F, "generation II boot sector"},
        {2, 0x81, 0xC3, "generation II 16 MB, second chip"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Bench bench(card_config(c.generation, c.type));
        bench.identify();
        const Bytes data = pattern(65536, c.sector);
        EXPECT_EQ(write_sector(bench, c.sector, data), frame({0x7F, sum_of(data), xor_of(data)}));
        EXPECT_EQ(read_sector(bench, c.sector), data);
    }
}

TEST(Gen12Commands, DataArrivesAtTheLinkRate) {
    Bench bench(card_config(2));
    bench.identify();
    select_sector(bench, 1);
    ASSERT_EQ(bench.exchange(frame({0x20, 0xFF, 0xFF}), 3), answer_of(0x20));
    // Taken after the command's answer, so only the data phase is timed. 65536 bytes at 1 MB/s
    // last about 65.5 ms, and the upper limit leaves room for latency and the polling step.
    const std::uint64_t start = bench.now;
    ASSERT_EQ(bench.exchange({0x00}, 65536, 20000).size(), 65536u);
    EXPECT_GE(bench.now - start, 65u) << "65536 bytes at 1 MB/s";
    EXPECT_LE(bench.now - start, 80u);
}

TEST(Gen12Commands, GenerationOneNeedsBothSelectSteps) {
    Bench bench(card_config(1));
    bench.identify();
    ASSERT_EQ(bench.exchange(frame({0x01, 0x05}), 3), answer_of(0x01));
    // The second step, 0x02, was left out, so no sector is selected yet and the read command stays
    // unanswered.
    EXPECT_TRUE(bench.exchange(frame({0x20, 0xFF, 0xFF}), 1, 1000).empty());
    EXPECT_TRUE(bench.logged("before the sector select was completed"));

    // A select without its second step leaves the transfers on the sector selected before.
    const Bytes data = pattern(65536, 9);
    write_sector(bench, 5, data);
    // Sector 6 is only half selected, so the check below must report sector 5. A blank sector 6
    // would give 0x00 for both values: 65536 × 0xFF = 0xFF0000 has a zero low byte, and an even
    // number of equal bytes XORs to zero.
    ASSERT_EQ(bench.exchange(frame({0x01, 0x06}), 3), answer_of(0x01));
    EXPECT_EQ(bench.exchange({0x81, 0x30, 0xB1}, 5, 10000),
              frame({0x70, sum_of(data), xor_of(data)}));
}

TEST(Gen12Commands, CheckAnswersTheSelectedSectorsSums) {
    Bench bench(card_config(2));
    bench.identify();
    const Bytes data = pattern(65536, 3);
    write_sector(bench, 0x40, data);
    select_sector(bench, 0x40);
    EXPECT_EQ(bench.exchange({0x81, 0x30, 0xB1}, 5, 10000),
              frame({0x70, sum_of(data), xor_of(data)}));
}

TEST(Gen12Commands, QcStepsPerSector) {
    for (int generation : {1, 2}) {
        SCOPED_TRACE(generation);
        Config config = card_config(generation);
        // The same card runs sector 8 first, which shows that the failure is tied to sector 9 and
        // not to the Q.C. commands.
        config.faults.qc_fail_sector = 9;
        Bench bench(config);
        bench.identify();
        select_sector(bench, 8);
        EXPECT_EQ(bench.exchange({0x82, 0xA0, 0x08, 0x2A}, 5, 10000), frame({0xE0, 0x00, 0x00}))
            << "an erased sector passes the blank step";
        EXPECT_EQ(bench.exchange({0x82, 0xB0, 0x08, 0x3A}, 5, 10000), frame({0xF0, 0x00, 0x00}));
        const Bytes loop = bench.card.flash().read_block(8);
        // 0x34 is the low byte of the offset 0x1234. A sector filled that way also has zero sums:
        // 0 to 255 add up to 32640, and 256 such runs leave a zero low byte.
        EXPECT_EQ(loop[0x1234], 0x34) << "the loop step leaves its pattern";
        EXPECT_EQ(bench.exchange({0x81, 0x30, 0xB1}, 5, 10000), frame({0x70, 0x00, 0x00}));

        select_sector(bench, 9);
        const Bytes bad = bench.exchange({0x82, 0xA0, 0x09, 0x2B}, 5, 10000);
        ASSERT_EQ(bad.size(), 5u);
        EXPECT_EQ(bad[1], 0xE0);
        // The pair is compared as a whole, so one nonzero value is enough to signal the failure.
        EXPECT_NE(Bytes(bad.begin() + 2, bad.begin() + 4), (Bytes{0x00, 0x00}))
            << "injected failure";
    }
}

TEST(Gen12Commands, QcOfAWrittenSectorDoesNotPass) {
    Bench bench(card_config(2));
    bench.identify();
    write_sector(bench, 3, pattern(65536, 1));
    select_sector(bench, 3);
    const Bytes answer = bench.exchange({0x82, 0xA0, 0x03, 0x25}, 5, 10000);
    const Bytes data = pattern(65536, 1);
    // The blank step reports the real sums of the content, so the host recognises a written sector
    // by values other than zero.
    EXPECT_EQ(answer, frame({0xE0, sum_of(data), xor_of(data)}));
}

TEST(Gen12Commands, SplitFramesAndUnknownCommands) {
    Bench bench(card_config(1));
    bench.identify();
    bench.write({0x81});
    bench.now += 5;
    EXPECT_EQ(bench.exchange({0x70, 0xF1}, 3, 500), (Bytes{0x81, 0xB0, 0x31}))
        << "a frame split over two writes";
    EXPECT_TRUE(bench.exchange(frame({0x66}), 1, 500).empty());
    EXPECT_TRUE(bench.logged("unknown command"));
    // 0x80 is 128, one past the last valid sector 127.
    EXPECT_TRUE(bench.exchange(frame({0x01, 0x80}), 1, 500).empty())
        << "generation I has 128 sectors";
    bench.write({0x81, 0x70});
    // A 5 ms gap inside a frame was accepted above; 600 ms is not. If the two old bytes were kept,
    // the next 0x81 would be taken as their checksum, where 0xF1 is due, and the good frame would
    // be lost.
    bench.now += 600;  // the rest never comes
    EXPECT_EQ(bench.exchange({0x81, 0x70, 0xF1}, 3, 500), (Bytes{0x81, 0xB0, 0x31}));
    EXPECT_TRUE(bench.logged("incomplete frame dropped"));
}

}  // namespace
}  // namespace kadexa::sim::testing
