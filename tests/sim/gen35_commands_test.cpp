// Generations III to V: sector program and read with 4096-byte packets and pulls, the
// system sector, NOR against managed storage, pair and chip erase.
#include <gtest/gtest.h>

#include "raw_test_support.h"
#include "sim/timing.h"

namespace kadexa::sim::testing {
namespace {

// Exercises the unframed commands, in which a header opens a transfer of up to sixteen 4096-byte
// packets and the card confirms with 0x5A. Programs push packets after the header, and reads fetch
// them with one pull byte per packet. Shared cases run the same sequence on several generations,
// and the nor flag selects the expected result of overwriting. Many tests look into the flash
// directly as well, because a write and a read that misplace data in the same way would still
// agree with each other.
struct RawCase {
    int generation;
    std::uint16_t sector;
    bool nor;
    const char* why;
};

// Sector numbers sit at the top of a range where possible: 0x03FF is 1023, and 1024 sectors of 64
// KB make 64 MB; 7999 is the last of 8000 units.
constexpr RawCase kRawCases[] = {
    {3, 0x03FF, true, "generation III, last sector of 64 MB"},
    {4, 15001, false, "generation IV, where the mapping table lives"},
    {5, 7999, false, "generation V, last unit"},
    {6, 1234, false, "generation VI before its command mode"},
};

TEST(RawCommands, ProgramAndReadRoundTrip) {
    for (const auto& c : kRawCases) {
        SCOPED_TRACE(c.why);
        Bench bench(card_config(c.generation));
        bench.identify();
        const Bytes data = pattern(65536, 0x21);
        program(bench, sector_header(0xA0, c.sector), data);
        EXPECT_EQ(pull_sector(bench, sector_header(0xA1, c.sector)), data);
    }
}

TEST(RawCommands, NorFlashAndsWhereManagedStorageReplaces) {
    for (const auto& c : kRawCases) {
        SCOPED_TRACE(c.why);
        Bench bench(card_config(c.generation));
        bench.identify();
        const Bytes first = pattern(65536, 0x0F);
        const Bytes second = pattern(65536, 0x5C);
        Bytes expected = second;
        if (c.nor)
            for (std::size_t i = 0; i < expected.size(); ++i) expected[i] &= first[i];
        program(bench, sector_header(0xA0, 20), first);
        program(bench, sector_header(0xA0, 20), second);
        EXPECT_EQ(pull_sector(bench, sector_header(0xA1, 20)), expected);
    }
}

TEST(RawCommands, SystemSectorHeaders) {
    struct Case {
        int generation;
        Bytes program_header, read_header;
        std::uint16_t physical;
        const char* why;
    };
    // Bytes 1 and 2 hold the physical sector, high byte first, so 0x00 0x2A is 42 and 0x01 0x00 is
    // 256. The seventh byte, 0x10, is the count of 16 packets. The two extra bytes of generations
    // IV and V name the logical sector.
    const Case cases[] = {
        {3,
         {0xA7, 0x00, 0x01, 0, 0, 0, 0x10},
         {0xA8, 0x00, 0x01, 0, 0, 0, 0x10},
         1,
         "generation III: 7 bytes, sector 1"},
        {4,
         {0xA7, 0x00, 0x2A, 0, 0, 0, 0x10, 0x00, 0x01},
         {0xA8, 0x00, 0x2A, 0, 0, 0, 0x10, 0x00, 0x01},
         42,
         "generation IV: 9 bytes, physical then logical sector"},
        {5,
         {0xA7, 0x01, 0x00, 0, 0, 0, 0x10, 0x00, 0x01},
         {0xA8, 0x01, 0x00, 0, 0, 0, 0x10, 0x00, 0x01},
         256,
         "generation V: 9 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Bench bench(card_config(c.generation));
        bench.identify();
        const Bytes data = pattern(65536, 0x77);
        program(bench, c.program_header, data);
        // Checks the physical position. Storing by the logical number 1 would still survive the
        // round trip below, but would leave block 42 or 256 blank.
        EXPECT_EQ(bench.card.flash().read_block(c.physical), data);
        EXPECT_EQ(pull_sector(bench, c.read_header), data);
    }
}

TEST(RawCommands, PullsStopAtTheEndOfTheSector) {
    Bench bench(card_config(4));
    bench.identify();
    // Sixteen pulls of 4096 bytes use up the 65536 bytes and close the read, so one more finds
    // nothing open.
    pull_sector(bench, sector_header(0xA1, 7));
    EXPECT_TRUE(bench.exchange({0x5A}, 1, 1000).empty()) << "a 17th pull";
    EXPECT_TRUE(bench.logged("pull without an open read"));
}

TEST(RawCommands, HeadersOutOfRangeAreNotAnswered) {
    struct Case {
        int generation;
        std::optional<std::uint8_t> type;
        Bytes header;
        const char* why;
    };
    // The values sit just outside the limits: sector 256 where 255 is the last, unit 8000 where
    // 7999 is, and 17 or 0 packets where 1 to 16 are allowed.
    const Case cases[] = {
        {3, 0x84, sector_header(0xA0, 256), "generation III 16 MB has 256 sectors"},
        {5, std::nullopt, sector_header(0xA1, 8000), "generation V with 8000 units"},
        {3, std::nullopt, {0xA0, 0x00, 0x05, 0, 0, 0, 0x11}, "more than 16 packets"},
        {4, std::nullopt, {0xA1, 0x00, 0x05, 0, 0, 0, 0x00}, "no packets"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Bench bench(card_config(c.generation, c.type));
        bench.identify();
        EXPECT_TRUE(bench.exchange(c.header, 1, 1000).empty());
        EXPECT_TRUE(bench.logged("out of range"));
    }
}

TEST(RawCommands, PairEraseTakesBothSectorsOfTheBlock) {
    Bench bench(card_config(3));
    bench.identify();
    // Zero bytes make an erase visible, since erased flash reads 0xFF. Sector 8 is the first of
    // the next pair and guards against erasing too much.
    for (std::uint16_t s : {6, 7, 8}) program(bench, sector_header(0xA0, s), Bytes(65536, 0x00));
    const std::uint64_t start = bench.now;
    // The odd number 7 is given on purpose: the erase has to reach back to sector 6, not forward
    // to 8.
    EXPECT_EQ(bench.exchange({0xA2, 0x00, 0x07}, 1, 200000), Bytes{0x5A});
    EXPECT_GE(bench.now - start, 1000u);
    EXPECT_EQ(bench.card.flash().read_block(6), Bytes(65536, 0xFF));
    EXPECT_EQ(bench.card.flash().read_block(7), Bytes(65536, 0xFF));
    EXPECT_EQ(bench.card.flash().read_block(8), Bytes(65536, 0x00));
}

TEST(RawCommands, ChipEraseAnswersWhenDone) {
    struct Case {
        int generation;
        std::optional<std::uint8_t> type;
        std::uint64_t at_least_ms;
    };
    // The lower limits for generation III allow 20 ms per sector: 256 sectors take at least 5120
    // ms and 2048 take at least 40960 ms. Generation V has a flat minimum of 10 seconds.
    for (const auto& c :
         {Case{3, 0x84, 256 * 20}, Case{3, 0x85, 2048 * 20}, Case{5, std::nullopt, 10000}}) {
        SCOPED_TRACE(c.generation);
        Bench bench(card_config(c.generation, c.type));
        bench.identify();
        program(bench, sector_header(0xA0, 9), Bytes(65536, 0x00));
        const std::uint64_t start = bench.now;
        EXPECT_EQ(bench.exchange({0xA3}, 1, 2400000), Bytes{0x5A});
        EXPECT_GE(bench.now - start, c.at_least_ms);
        // Sector 9 was programmed just before, so a count of zero shows that its block was given
        // up by the erase.
        EXPECT_EQ(bench.card.flash().kept_blocks(), 0u);
    }
}

TEST(RawCommands, CommandsWaitForTheEraseToEnd) {
    Bench bench(card_config(3));
    bench.identify();
    bench.write({0xA2, 0x00, 0x02});
    bench.now += 10;
    // Sent while the erase is still running. The card has to hold the command back and answer it
    // afterwards, which gives 1 + 3 bytes in that order.
    bench.write({0x81, 0x70, 0xF1});
    const Bytes answers = bench.read(4, 5000);
    EXPECT_EQ(answers, (Bytes{0x5A, 0x81, 0xB0, 0x31})) << "the erase answer first";
}

TEST(RawCommands, AnUnfinishedPacketIsAbandoned) {
    Bench bench(card_config(4));
    bench.identify();
    ASSERT_EQ(bench.exchange(sector_header(0xA0, 3), 1), Bytes{0x5A});
    // Only 1000 of the 4096 bytes arrive. If they were kept after the pause, the next header would
    // be swallowed as packet data and the whole sector would shift.
    bench.write(Bytes(1000, 0x11));
    bench.now += 7000;  // the host's pause after a packet without answer
    program(bench, sector_header(0xA0, 3), pattern(65536, 4));
    EXPECT_EQ(bench.card.flash().read_block(3), pattern(65536, 4));
    EXPECT_TRUE(bench.logged("abandoned after 0 packets and 1000 bytes"));
}

TEST(RawCommands, StrayBytesStartNoCommand) {
    Bench bench(card_config(5));
    bench.identify();
    // The two leading bytes are skipped and the frame behind them in the same write is still
    // recognised.
    EXPECT_EQ(bench.exchange({0x00, 0x13, 0x81, 0x70, 0xF1}, 3, 500), (Bytes{0x81, 0xB0, 0x31}));
    EXPECT_TRUE(bench.logged("2 bytes that start no command ignored"));
    EXPECT_TRUE(bench.exchange({0xAA}, 1, 500).empty()) << "only generation VI has a command mode";
}

}  // namespace
}  // namespace kadexa::sim::testing

namespace kadexa::sim::testing {
namespace {

// On the card's microsecond time line a pull lasts what the link model gives it: the pull
// byte's way in, the fetch, the latency and 4096 bytes at the link's rate, to the microsecond
// (a server that rounds to milliseconds loses up to a millisecond per answer).
TEST(RawCommands, APullTakesExactlyWhatTheLinkModelSays) {
    Bench bench(card_config(3));
    bench.identify();
    ASSERT_EQ(bench.exchange(sector_header(0xA1, 4), 1), Bytes{0x5A});
    const LinkConfig link;
    const auto transfer = [&](Micros n) {
        return (n * 1'000'000 + link.bytes_per_second - 1) / link.bytes_per_second;
    };
    const Micros sent = bench.now * kMs + 317;
    bench.card.receive_at(Bytes{0x5A}, sent);
    Bytes block;
    Micros last = 0;
    for (Micros due; block.size() < 4096 && (due = bench.card.next_output_at()) != kNoTime;) {
        const Bytes piece = bench.card.take_output_at(due);
        block.insert(block.end(), piece.begin(), piece.end());
        last = due;
    }
    EXPECT_EQ(block.size(), 4096u);
    EXPECT_EQ(last - sent, transfer(1) + CardTiming{}.pull_fetch + link.latency_us + transfer(4096));
}

}  // namespace
}  // namespace kadexa::sim::testing
