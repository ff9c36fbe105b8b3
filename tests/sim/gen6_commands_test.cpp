// Generation VI in its command mode: units by 32-bit number, pulls, the system space.
#include <gtest/gtest.h>

#include "raw_test_support.h"

namespace kadexa::sim::testing {
namespace {

// Runs the card after 0xAA has switched it to another command set, where units have 32-bit numbers
// and a pull takes three bytes instead of the single 0x5A. A test enters the mode first, then
// transfers 64 KB units in 4096-byte packets with a header that names unit and packet count. The
// system space is addressed by its own commands and kept apart from the file system units.
// Requests outside a limit are expected to stay unanswered.
const Bytes kPull6 = {0x02, 0x5A, 0x00};

Config gen6(std::optional<std::uint32_t> units = std::nullopt) {
    Config config = card_config(6);
    // An empty value leaves the size to the card's default, whose last unit is 32767.
    config.units = units;
    return config;
}

void enter_command_mode(Bench& bench) {
    bench.identify();
    // A failed assertion leaves only this helper; the calling test carries on.
    ASSERT_EQ(bench.exchange({0xAA}, 1), Bytes{0x5A});
}

TEST(Gen6Commands, UnitProgramAndRead) {
    struct Case {
        std::optional<std::uint32_t> units;
        std::uint32_t unit;
        const char* why;
    };
    // 70000 cut to 16 bits would become 4464. Writing and reading would then still agree, and only
    // the direct look at the flash below would notice.
    const Case cases[] = {
        {std::nullopt, 0, "the first unit"},
        {std::nullopt, 32767, "the last unit of the default card"},
        {100000, 70000, "a unit number beyond 16 bits"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Bench bench(gen6(c.units));
        enter_command_mode(bench);
        const Bytes data = pattern(65536, 0x66);
        program(bench, unit_header(0xA0, c.unit), data);
        EXPECT_EQ(pull_sector(bench, unit_header(0xA1, c.unit), kPull6), data);
        EXPECT_EQ(bench.card.flash().read_block(c.unit), data);
    }
}

TEST(Gen6Commands, UnitsAreReplacedWithoutErase) {
    Bench bench(gen6());
    enter_command_mode(bench);
    program(bench, unit_header(0xA0, 12), pattern(65536, 1));
    program(bench, unit_header(0xA0, 12), pattern(65536, 2));
    // The second pattern must come back whole, not ANDed with the first as on NOR flash.
    EXPECT_EQ(pull_sector(bench, unit_header(0xA1, 12), kPull6), pattern(65536, 2));
}

TEST(Gen6Commands, UnitBeyondTheCardIsNotAnswered) {
    Bench bench(gen6(4096));
    enter_command_mode(bench);
    EXPECT_TRUE(bench.exchange(unit_header(0xA0, 4096), 1, 1000).empty());
    EXPECT_TRUE(bench.logged("unit header out of range"));
}

TEST(Gen6Commands, SystemSpaceWriteAndRead) {
    Bench bench(gen6());
    enter_command_mode(bench);
    const Bytes logo = pattern(2 * 65536, 0x42);
    // 04 AB a ch cl: area 0, 32 packets of 4096 bytes
    ASSERT_EQ(bench.exchange({0x04, 0xAB, 0x00, 0x00, 0x20}, 1), Bytes{0x5A});
    // 131072 bytes make the 32 packets announced in the command, and each must be confirmed before
    // the next is sent.
    for (std::size_t offset = 0; offset < logo.size(); offset += 4096)
        ASSERT_EQ(bench.exchange(Bytes(logo.begin() + static_cast<std::ptrdiff_t>(offset),
                                       logo.begin() + static_cast<std::ptrdiff_t>(offset + 4096)),
                                 1, 1000),
                  Bytes{0x5A});
    // After 0xA8 come three 32-bit numbers, high byte first: unit 1, 16 packets, space 1. Unit 1
    // is the second 64 KB of the logo.
    const Bytes system_read = {0x0D, 0xA8, 0x00, 0x00, 0x00, 0x01, 0x00,
                               0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x01};
    EXPECT_EQ(pull_sector(bench, system_read, kPull6), Bytes(logo.begin() + 65536, logo.end()));
    EXPECT_EQ(pull_sector(bench, unit_header(0xA1, 1), kPull6), Bytes(65536, 0xFF))
        << "the system space is not unit 1 of the file system";
}

TEST(Gen6Commands, SystemSpaceLimits) {
    struct Case {
        Bytes command;
        const char* why;
    };
    // Areas run from 0 to 3, and 0x0401 is 1025 packets, one too many. Four areas of 1024 packets
    // give 16 MB, the same as 256 units of 64 KB, so unit 0x100 is the first one outside.
    const Case cases[] = {
        {{0x04, 0xAB, 0x04, 0x00, 0x10}, "there are four areas"},
        {{0x04, 0xAB, 0x00, 0x04, 0x01}, "an area holds 1024 packets"},
        {{0x04, 0xAB, 0x00, 0x00, 0x00}, "no packets"},
        {{0x0D, 0xA8, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x01},
         "the system space has 256 units"},
        {{0x0D, 0xA8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x02},
         "an unknown space"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Bench bench(gen6());
        enter_command_mode(bench);
        EXPECT_TRUE(bench.exchange(c.command, 1, 1000).empty());
    }
}

TEST(Gen6Commands, RawCommandsAreNotCommandModeCommands) {
    Bench bench(gen6());
    enter_command_mode(bench);
    EXPECT_TRUE(bench.exchange(sector_header(0xA1, 3), 1, 1000).empty());
    // A bare 0x5A pulls data only outside this mode.
    EXPECT_TRUE(bench.exchange({0x5A}, 1, 1000).empty());
    EXPECT_EQ(bench.exchange({0xAA}, 1), Bytes{0x5A}) << "entering again is confirmed";
}

TEST(Gen6Commands, EnterAndFirstCommandInOneWrite) {
    Bench bench(card_config(6));
    bench.identify();
    // The bytes after 0xAA must already be read by the new mode's rules, although they arrive in
    // the same write. The checksum includes the leading 0x02: 0x02 + 0x81 + 0x70 = 0xF3.
    EXPECT_EQ(bench.exchange({0xAA, 0x02, 0x81, 0x70, 0xF3}, 4), (Bytes{0x5A, 0x81, 0xB0, 0x31}));
}

}  // namespace
}  // namespace kadexa::sim::testing
