// The kadexa-sim command line.
#include "sim/options.h"

#include <gtest/gtest.h>

namespace kadexa::sim {
namespace {

// Lets a test write its arguments as a braced list. The program name is not part of it.
ParsedOptions parse(std::initializer_list<std::string> args) {
    const std::vector<std::string> list(args);
    return parse_options(list);
}

// The arguments mix the two accepted forms, "--name value" and "--name=value", and give four bytes
// both with and without spaces.
TEST(Options, CardAndServerSettings) {
    const auto parsed =
        parse({"--gen", "3", "--type", "0x85", "--aux", "00 00 00 07", "--serial=0001515A",
               "--image", "card.img", "--link", "/tmp/card", "--rate", "0", "--latency", "0.25",
               "--packet-size", "512", "--verbose"});
    ASSERT_EQ(parsed.error, "");
    const ServerOptions& o = parsed.options;
    EXPECT_EQ(o.card.generation, 3);
    EXPECT_EQ(o.card.type, 0x85);
    EXPECT_EQ(o.card.aux, (std::array<std::uint8_t, 4>{0, 0, 0, 7}));
    EXPECT_EQ(o.card.serial, (std::array<std::uint8_t, 4>{0x00, 0x01, 0x51, 0x5A}));
    EXPECT_EQ(o.image, "card.img");
    EXPECT_EQ(o.link, "/tmp/card");
    // 0 has to arrive unchanged, because the link model reads it as "no pacing".
    EXPECT_EQ(o.card.link.bytes_per_second, 0u);
    // The option is in milliseconds and the setting in microseconds, so a fraction like 0.25 must
    // survive the conversion as 250.
    EXPECT_EQ(o.card.link.latency_us, 250u);
    EXPECT_EQ(o.card.link.chunk_bytes, 512u);
    EXPECT_TRUE(o.card.verbose);
}

// Each fault gets a number of its own, so a value stored in the wrong field shows up at once.
TEST(Options, Faults) {
    const auto parsed = parse({"--gen", "6", "--units", "100000", "--drop", "3", "--bad-checksum",
                               "4", "--bad-sum", "5", "--corrupt-block", "6", "--unplug-after", "7",
                               "--fast-erase", "--qc-fail-write", "9"});
    ASSERT_EQ(parsed.error, "");
    const Faults& f = parsed.options.card.faults;
    EXPECT_EQ(parsed.options.card.units, 100000u);
    EXPECT_EQ(f.drop_unit, 3u);
    EXPECT_EQ(f.bad_checksum, 4u);
    EXPECT_EQ(f.bad_sums, 5u);
    EXPECT_EQ(f.corrupt_block, 6u);
    EXPECT_EQ(f.unplug_after, 7u);
    EXPECT_TRUE(f.fast_erase);
    // Both qc options store their sector in this one field, and qc_fail_in_write tells them apart.
    // That is why the second parse below checks the flag as well as the number.
    EXPECT_EQ(f.qc_fail_sector, 9u);
    EXPECT_TRUE(f.qc_fail_in_write);

    const auto verify = parse({"--qc-fail=4"});
    ASSERT_EQ(verify.error, "");
    EXPECT_EQ(verify.options.card.faults.qc_fail_sector, 4u);
    EXPECT_FALSE(verify.options.card.faults.qc_fail_in_write) << "the failure after the check";
}

TEST(Options, CardTimesAreSettingsInMilliseconds) {
    const auto parsed = parse({"--card-time", "pair-erase=2.5", "--card-time=pull=0"});
    ASSERT_EQ(parsed.error, "");
    const CardTiming& t = parsed.options.card.timing;
    EXPECT_EQ(t.pair_erase, 2500u);
    EXPECT_EQ(t.pull_fetch, 0u);
    EXPECT_EQ(t.nor_packet, CardTiming{}.nor_packet) << "the others keep their defaults";
}

TEST(Options, Mistakes) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
        const char* why;
    };
    const Case cases[] = {
        {{"--gen", "7"}, "--gen needs a generation", "no generation VII"},
        {{"--gen"}, "needs a value", "value missing at the end"},
        {{"--type", "0x1FF"}, "hexadecimal byte", "more than a byte"},
        {{"--gen", "1", "--type", "0x80"}, "without a type byte", "generation I has no type"},
        {{"--aux", "00 01 02"}, "four hexadecimal bytes", "three bytes"},
        {{"--serial", "00 01 2C 5G"}, "four hexadecimal bytes", "not hexadecimal"},
        {{"--gen", "3", "--units", "100"}, "generations V and VI only", "units on generation III"},
        {{"--gen", "5", "--units", "70000"}, "40 to 65535", "generation V counts in 16 bits"},
        {{"--latency", "-1"}, "milliseconds", "negative latency"},
        {{"--drop", "0"}, "at least 1", "counts start at 1"},
        {{"--fast-erase=1"}, "takes no value", "a switch with a value"},
        {{"--colour"}, "unknown option --colour", "unknown option"},
        {{"--card-time", "warp=1"}, "names no card time", "no such figure"},
        {{"--card-time", "pair-erase"}, "NAME=MS", "a figure without its time"},
        {{"--card-time", "pair-erase=fast"}, "NAME=MS", "not milliseconds"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const auto parsed = parse_options(c.args);
        EXPECT_NE(parsed.error.find(c.says), std::string::npos) << parsed.error;
    }
}

TEST(Options, HelpWinsAndNamesEveryOption) {
    EXPECT_TRUE(parse({"--gen", "9", "--help"}).options.help);
    const std::string text = usage_text();
    for (const char* option :
         {"--gen",        "--type",         "--aux",           "--serial",        "--units",
          "--image",      "--link",         "--rate",          "--latency",       "--packet-size",
          "--drop",       "--bad-checksum", "--bad-sum",       "--corrupt-block", "--unplug-after",
          "--fast-erase", "--qc-fail",      "--qc-fail-write", "--verbose",       "--help",
          "--card-time"})
        EXPECT_NE(text.find(option), std::string::npos) << option;
    EXPECT_NE(text.find("this simulator's choice"), std::string::npos);
    const CardTiming defaults;
    for (const CardTimingField& f : kCardTimingFields) {
        SCOPED_TRACE(std::string(f.name));
        const Micros us = defaults.*f.field;
        const std::string shown = std::to_string(us / kMs) + (us % kMs ? "." : " ms");
        EXPECT_NE(text.find("    " + std::string(f.name) + " "), std::string::npos);
        EXPECT_NE(text.find(shown), std::string::npos);
    }
}

}  // namespace
}  // namespace kadexa::sim
