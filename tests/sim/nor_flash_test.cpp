// NOR flash of generations I and II: program clears bits only, the unlock sequences must be
// exact, generation II's boot sectors erase 8 KB at a time, chip erase takes its time.
#include "sim/nor_flash.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "gen12_test_support.h"

namespace kadexa::sim::testing {
namespace {

TEST(NorDecoder, SequencesAsARealChipChecksThem) {
    // An empty result means that the last cycle completes no command.
    struct Case {
        std::vector<std::pair<std::uint16_t, std::uint8_t>> cycles;
        std::optional<NorErase> result;
        const char* why;
    };
    const Case cases[] = {
        {{{0xAAAA, 0xAA},
          {0x5555, 0x55},
          {0xAAAA, 0x80},
          {0xAAAA, 0xAA},
          {0x5555, 0x55},
          {0xAAAA, 0x10}},
         NorErase::Chip,
         "chip erase"},
        {{{0xAAAA, 0xAA},
          {0x5555, 0x55},
          {0xAAAA, 0x80},
          {0xAAAA, 0xAA},
          {0x5555, 0x55},
          {0x1234, 0x30}},
         NorErase::Sector,
         "sector erase at any address"},
        {{{0xAAAA, 0xAA},
          {0x5555, 0x55},
          {0xAAAA, 0x80},
          {0xAAAA, 0xAA},
          {0x5555, 0x55},
          {0x1234, 0x10}},
         std::nullopt,
         "chip erase needs its unlock address"},
        {{{0xAAAA, 0xAA},
          {0x5554, 0x55},
          {0xAAAA, 0x80},
          {0xAAAA, 0xAA},
          {0x5555, 0x55},
          {0xAAAA, 0x10}},
         std::nullopt,
         "wrong address in cycle 2"},
        {{{0xAAAA, 0xAA},
          {0x5555, 0x55},
          {0xAAAA, 0x80},
          {0xAAAA, 0xF0},
          {0xAAAA, 0xAA},
          {0x5555, 0x55},
          {0xAAAA, 0x10}},
         std::nullopt,
         "reset in the middle"},
        {{{0xAAAA, 0xAA},
          {0xAAAA, 0xAA},
          {0x5555, 0x55},
          {0xAAAA, 0x80},
          {0xAAAA, 0xAA},
          {0x5555, 0x55},
          {0xAAAA, 0x10}},
         NorErase::Chip,
         "a repeated first cycle starts the sequence again"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        NorDecoder chip(kGen2Unlock);
        std::optional<NorCommand> last;
        // Each write overwrites the result, so only what the final cycle returns is compared. A
        // command that fired too early would be lost here and show up as a missing result.
        for (const auto& [address, data] : c.cycles) last = chip.write(address, data);
        EXPECT_EQ(last.has_value(), c.result.has_value());
        if (last && c.result) {
            EXPECT_EQ(last->kind, *c.result);
        }
        // A completed sequence and a broken one must both end at the start, or leftover steps
        // would count towards the next command.
        EXPECT_EQ(chip.step(), 0);
    }
}

TEST(Gen12Flash, ProgramOnlyClearsBits) {
    for (int generation : {1, 2}) {
        SCOPED_TRACE(generation);
        Bench bench(card_config(generation));
        bench.identify();
        const Bytes first = pattern(65536, 0x0F);
        const Bytes second = pattern(65536, 0x5C);
        Bytes both(65536);
        // Programming can turn a 1 into a 0 but not back, so the flash ends up with the AND of
        // both writes: 0x0F followed by 0x5C leaves 0x0C.
        for (std::size_t i = 0; i < both.size(); ++i) both[i] = first[i] & second[i];

        EXPECT_EQ(write_sector(bench, 9, first), frame({0x7F, sum_of(first), xor_of(first)}));
        // The sum and xor are taken over the AND of both patterns, not over the data just sent.
        // That is how a host notices that the sector had not been erased.
        EXPECT_EQ(write_sector(bench, 9, second), frame({0x7F, sum_of(both), xor_of(both)}))
            << "the answer sums what the flash holds";
        Bytes answer;
        EXPECT_EQ(read_sector(bench, 9, &answer), both);
        EXPECT_EQ(answer, frame({0x7F, sum_of(both), xor_of(both)}));
        // The neighbouring sector must still read as erased, so the writes stayed within sector 9.
        EXPECT_EQ(bench.card.flash().read_block(8), Bytes(65536, 0xFF));
    }
}

// Programs a sector, then runs its erase sequence with the cycles given.
std::uint64_t erase_after_program(Bench& bench, std::uint8_t sector,
                                  const std::vector<Cycle>& cycles, const Bytes& command) {
    // Zeros first, because an erase can only be seen on a sector that is not 0xFF already.
    write_sector(bench, sector, Bytes(65536, 0x00));
    send_cycles(bench, sector, cycles);
    return erase_command(bench, command);
}

TEST(Gen12Flash, SectorEraseWithTheRightSequence) {
    for (int generation : {1, 2}) {
        SCOPED_TRACE(generation);
        Bench bench(card_config(generation));
        bench.identify();
        // The unlock cycles go out beforehand, and this command carries the final 0x30 that makes
        // it a sector erase. The byte in front of it differs between the two generations.
        const Bytes command = generation == 1 ? frame({0x05, 0x30}) : frame({0x04, 0x30});
        const std::uint64_t ms =
            erase_after_program(bench, 0x21, unlock_cycles(generation, 0x21), command);
        EXPECT_GE(ms, 700u);
        EXPECT_EQ(bench.card.flash().read_block(0x21), Bytes(65536, 0xFF));
    }
}

TEST(Gen12Flash, OneWrongOrMissingUnlockCycleErasesNothing) {
    for (int generation : {1, 2}) {
        const auto good = unlock_cycles(generation, 0x21);
        // Generation II sends each bus cycle as three pairs (high, low, data) after the select.
        const std::size_t first = generation == 1 ? 0 : 1;
        const std::size_t pairs_per_cycle = generation == 1 ? 1 : 3;
        std::vector<std::pair<std::string, std::vector<Cycle>>> variants;
        for (std::size_t k = first; k < good.size(); ++k) {
            auto wrong = good;
            // Flipping the lowest bit is the smallest possible mistake. Each pair gets its turn,
            // so address and data bytes are both covered.
            wrong[k].value ^= 0x01;
            variants.emplace_back("pair " + std::to_string(k) + " wrong", wrong);
        }
        // Whole cycles are taken out, for generation II pairs 1 to 3, then 4 to 6 and so on. The
        // pairs after the select must be a multiple of three, or the erased range would run past
        // the end.
        for (std::size_t k = first; k < good.size(); k += pairs_per_cycle) {
            auto missing = good;
            missing.erase(missing.begin() + static_cast<std::ptrdiff_t>(k),
                          missing.begin() + static_cast<std::ptrdiff_t>(k + pairs_per_cycle));
            variants.emplace_back("cycle at pair " + std::to_string(k) + " missing", missing);
        }
        for (const auto& [why, cycles] : variants) {
            SCOPED_TRACE(::testing::Message() << "generation " << generation << ", " << why);
            // A new card for each variant, so that a half-finished sequence cannot affect the next
            // one.
            Bench bench(card_config(generation));
            bench.identify();
            const Bytes command = generation == 1 ? frame({0x05, 0x30}) : frame({0x04, 0x30});
            // Starts at -1 so that the 0 expected below must have been set by erase_command.
            int busy = -1;
            write_sector(bench, 0x21, Bytes(65536, 0x00));
            send_cycles(bench, 0x21, cycles);
            erase_command(bench, command, &busy);
            EXPECT_EQ(busy, 0) << "nothing to wait for";
            EXPECT_EQ(bench.card.flash().read_block(0x21), Bytes(65536, 0x00));
        }
    }
}

// The rows with the fault carry the same standard time as the others, but the comparison is turned
// round: the fault has to finish sooner and still erase the chip.
TEST(Gen12Flash, ChipEraseTakesAtLeastTheStandardTime) {
    struct Case {
        int generation;
        bool fast;
        std::uint64_t standard_ms;
        const char* why;
    };
    const Case cases[] = {
        {1, false, 33600, "generation I"},
        {2, false, 25200, "generation II"},
        {1, true, 33600, "generation I with the fast-erase fault"},
        {2, true, 25200, "generation II with the fast-erase fault"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Config config = card_config(c.generation);
        config.faults.fast_erase = c.fast;
        Bench bench(config);
        bench.identify();
        auto cycles = unlock_cycles(c.generation, 0);
        Bytes command = frame({0x05, 0x10});
        if (c.generation == 2) {
            // A chip erase is accepted only at the unlock address 0xAAAA, while the unlock cycles
            // leave another address behind. These two pairs set both address bytes to 0xAA before
            // the final 0x10.
            cycles.push_back({0x03, 0xAA});
            cycles.push_back({0x02, 0xAA});
            command = frame({0x04, 0x10});
        }
        int busy = 0;
        write_sector(bench, 5, Bytes(65536, 0x00));
        // The cycles go to sector 0 while the data sits in sector 5, so the check at the end
        // proves that the erase reached beyond the sector addressed.
        send_cycles(bench, 0, cycles);
        const std::uint64_t ms = erase_command(bench, command, &busy);
        EXPECT_GT(busy, 10) << "busy answers keep the exchange alive";
        if (c.fast)
            EXPECT_LT(ms, c.standard_ms);
        else
            EXPECT_GE(ms, c.standard_ms);
        EXPECT_EQ(bench.card.flash().read_block(5), Bytes(65536, 0xFF));
    }
}

TEST(Gen12Flash, ChipEraseKeepsTheOtherChip) {
    struct Case {
        int generation;
        std::optional<std::uint8_t> type;
        std::uint8_t chip_select, in_chip, other_chip;
    };
    // The first row erases the chip that holds sectors 64 and 70 and must spare sector 3. The
    // second works the other way round: with 128 sectors per chip, sector 3 is erased and sector
    // 200 stays.
    const Case cases[] = {{1, std::nullopt, 64, 70, 3}, {2, 0x81, 0, 3, 200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.generation);
        Bench bench(card_config(c.generation, c.type));
        bench.identify();
        write_sector(bench, c.in_chip, Bytes(65536, 0x11));
        // The two fills differ, so the surviving sector is recognised by its own data.
        write_sector(bench, c.other_chip, Bytes(65536, 0x22));
        auto cycles = unlock_cycles(c.generation, c.chip_select);
        Bytes command = frame({0x05, 0x10});
        if (c.generation == 2) {
            cycles.push_back({0x03, 0xAA});
            cycles.push_back({0x02, 0xAA});
            command = frame({0x04, 0x10});
        }
        send_cycles(bench, c.chip_select, cycles);
        erase_command(bench, command);
        EXPECT_EQ(bench.card.flash().read_block(c.in_chip), Bytes(65536, 0xFF));
        EXPECT_EQ(bench.card.flash().read_block(c.other_chip), Bytes(65536, 0x22));
    }
}

// Only the first and last sector of each chip are split into eight blocks. Type 0x81 has a second
// chip from sector 0x80 on, with boot sectors of its own.
TEST(Gen12Flash, BootSectorsEraseEightKilobytesAtATime) {
    struct Case {
        std::optional<std::uint8_t> type;
        std::uint8_t sector;
        const char* why;
    };
    const Case cases[] = {
        {std::nullopt, 0x00, "first sector of the chip"},
        {std::nullopt, 0x7F, "last sector of the chip"},
        {0x81, 0x80, "first sector of the second chip"},
        {0x81, 0xFF, "last sector of the second chip"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Bench bench(card_config(2, c.type));
        bench.identify();
        write_sector(bench, c.sector, Bytes(65536, 0x00));
        // Each block needs the full unlock sequence again, since the decoder goes back to its
        // start after a command.
        for (std::uint8_t block : {3, 6}) {
            auto cycles = unlock_cycles(2, c.sector);
            // The block number sits in the top three bits of the address byte: 3 * 32 = 0x60 for
            // the block at 0x6000, and 6 * 32 = 0xC0 for the one at 0xC000.
            cycles.push_back({0x02, static_cast<std::uint8_t>(block * 32)});
            send_cycles(bench, c.sector, cycles);
            EXPECT_GE(erase_command(bench, frame({0x04, 0x30})), 400u);
        }
        const Bytes content = bench.card.flash().read_block(c.sector);
        // All eight blocks are compared, so an erase that spills into a neighbour or hits the
        // wrong block is caught as well.
        for (std::size_t block = 0; block < 8; ++block) {
            const std::uint8_t expected = block == 3 || block == 6 ? 0xFF : 0x00;
            EXPECT_EQ(Bytes(content.begin() + block * 8192, content.begin() + (block + 1) * 8192),
                      Bytes(8192, expected))
                << "block " << block;
        }
    }
}

TEST(Gen12Flash, PlainSectorEraseOnABootSectorErasesOnlyTheBlockAddressed) {
    Bench bench(card_config(2));
    bench.identify();
    write_sector(bench, 0x7F, Bytes(65536, 0x00));
    send_cycles(bench, 0x7F, unlock_cycles(2, 0x7F));  // the low address byte is left at 0x55
    erase_command(bench, frame({0x04, 0x30}));
    const Bytes content = bench.card.flash().read_block(0x7F);
    // The count shows that exactly one block was erased, and the next check shows which: 0x55 / 32
    // = 2, and block 2 starts at 2 * 8192 = 0x4000.
    EXPECT_EQ(std::count(content.begin(), content.end(), 0xFF), 8192);
    EXPECT_EQ(Bytes(content.begin() + 0x4000, content.begin() + 0x6000), Bytes(8192, 0xFF))
        << "0x55 selects block 2";
}

}  // namespace
}  // namespace kadexa::sim::testing
