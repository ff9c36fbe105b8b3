// Injected faults: a lost command or packet, a spoilt checksum or sum, a corrupt bulk
// block, an unplug, each exactly where it was asked for.
#include <gtest/gtest.h>

#include "gen12_test_support.h"
#include "raw_test_support.h"

namespace kadexa::sim::testing {
namespace {

// Each test sets one fault in the card's configuration, runs a normal exchange up to the point
// where it strikes, and then shows that the next attempt succeeds, except for the unplug, which
// lasts. Fault positions count from the start of the session, so the identify step takes the first
// place and must be included when choosing a number. Comparing the answers with the flash content
// tells a fault on the link from damage to the stored data.
TEST(Faults, DroppedPacketIsNeitherWrittenNorAnswered) {
    Config config = card_config(3);
    config.faults.drop_unit = 4;  // identify, header, first packet, second packet
    Bench bench(config);
    bench.identify();
    const Bytes data = pattern(65536, 8);
    ASSERT_EQ(bench.exchange(sector_header(0xA0, 2), 1), Bytes{0x5A});
    ASSERT_EQ(bench.exchange(Bytes(data.begin(), data.begin() + 4096), 1), Bytes{0x5A});
    EXPECT_TRUE(bench.exchange(Bytes(data.begin() + 4096, data.begin() + 8192), 1, 1000).empty());
    EXPECT_TRUE(bench.logged("data packet lost"));
    // The repeat starts from the header, because the card has lost its place in the sector.
    // Sending the first packet twice does no harm on this flash: programming ANDs the bits, and a
    // byte ANDed with itself is unchanged.
    program(bench, sector_header(0xA0, 2), data);  // the host starts the sector again
    EXPECT_EQ(bench.card.flash().read_block(2), data);
}

TEST(Faults, DroppedFrameGetsNoAnswerOnce) {
    Config config = card_config(2);
    // Unit 1 is the identify step, so the first status command is lost and its repeat, unit 3, is
    // answered.
    config.faults.drop_unit = 2;
    Bench bench(config);
    bench.identify();
    EXPECT_TRUE(bench.exchange({0x81, 0x70, 0xF1}, 1, 300).empty());
    EXPECT_EQ(bench.exchange({0x81, 0x70, 0xF1}, 3, 300), (Bytes{0x81, 0xB0, 0x31}));
}

TEST(Faults, WrongChecksumOnce) {
    Config config = card_config(1);
    config.faults.bad_checksum = 2;  // the identify answer is frame 1
    Bench bench(config);
    bench.identify();
    // The right checksum is the low byte of 0x81 + 0xB0 = 0x131, so 0x31; the spoilt one is one
    // higher.
    EXPECT_EQ(bench.exchange({0x81, 0x70, 0xF1}, 3, 300), (Bytes{0x81, 0xB0, 0x32}));
    EXPECT_EQ(bench.exchange({0x81, 0x70, 0xF1}, 3, 300), (Bytes{0x81, 0xB0, 0x31}));
}

TEST(Faults, WrongSumOnce) {
    Config config = card_config(2);
    config.faults.bad_sums = 1;
    Bench bench(config);
    bench.identify();
    const Bytes data = pattern(65536, 2);
    const Bytes spoilt = write_sector(bench, 4, data);
    ASSERT_EQ(spoilt.size(), 5u);
    EXPECT_EQ(spoilt[1], 0x7F);
    EXPECT_NE(spoilt[2], sum_of(data));
    // The last byte is recomputed over the wrong sum, so the frame check passes. Only a comparison
    // with the sum of the data sent reveals the fault.
    EXPECT_EQ(spoilt[4], sum_of(Bytes(spoilt.begin(), spoilt.end() - 1)))
        << "the frame itself is fine";
    Bytes answer;
    EXPECT_EQ(read_sector(bench, 4, &answer), data) << "the flash took the data";
    EXPECT_EQ(answer, frame({0x7F, sum_of(data), xor_of(data)}));
}

TEST(Faults, CorruptByteInABulkBlock) {
    struct Case {
        int generation;
        std::uint64_t block;
        const char* why;
    };
    // Generation II delivers the whole 64 KB as a single block, so block 1 is the entire read;
    // generation IV counts 4096-byte pulls.
    for (const auto& c : {Case{2, 1, "generation II 64 KB read"}, Case{4, 3, "the third pull"}}) {
        SCOPED_TRACE(c.why);
        Config config = card_config(c.generation);
        config.faults.corrupt_block = c.block;
        Bench bench(config);
        bench.identify();
        const Bytes data = pattern(65536, 5);
        Bytes read;
        Bytes answer;
        if (c.generation == 2) {
            write_sector(bench, 6, data);
            read = read_sector(bench, 6, &answer);
            EXPECT_EQ(answer, frame({0x7F, sum_of(data), xor_of(data)}))
                << "sums of the true content";
        } else {
            program(bench, sector_header(0xA0, 6), data);
            read = pull_sector(bench, sector_header(0xA1, 6));
        }
        ASSERT_EQ(read.size(), data.size());
        std::size_t differences = 0;
        // Each comparison adds 0 or 1, giving the number of differing bytes. The size assertion
        // before it keeps read[i] in range.
        for (std::size_t i = 0; i < data.size(); ++i) differences += read[i] != data[i];
        EXPECT_EQ(differences, 1u);
        EXPECT_EQ(bench.card.flash().read_block(6), data);
    }
}

TEST(Faults, UnplugAfterTheNthCommand) {
    Config config = card_config(5);
    config.faults.unplug_after = 2;
    Bench bench(config);
    bench.identify();
    // Written without waiting for the answer, so the connection can be checked between the second
    // command and the delivery of its reply.
    bench.write({0x81, 0x70, 0xF1});
    EXPECT_TRUE(bench.card.connected()) << "until its last answer has gone";
    EXPECT_EQ(bench.read(3, 300), (Bytes{0x81, 0xB0, 0x31}));
    EXPECT_FALSE(bench.card.connected());
    EXPECT_TRUE(bench.exchange({0x81, 0x70, 0xF1}, 1, 300).empty());
    // Opening the port again does not bring the card back.
    bench.open(kProbe);
    EXPECT_TRUE(bench.exchange({0x80}, 1, 1000).empty());
}

}  // namespace
}  // namespace kadexa::sim::testing
