// kadexa-cli detect against kadexa-sim on a pty, every generation; and the exit codes.
#include <gtest/gtest.h>

#include "device_e2e.h"

namespace kadexa::e2e {
namespace {

// The parameterised test takes the expected name and capacity of each generation from kGenerations
// and looks for them in what detect prints for a simulator of that generation. The separate cases
// cover the serial label, the exit codes and an unknown card type. Results are looked for on
// stdout, while error messages and the --verbose details are looked for on stderr.
class CliDetect : public ::testing::TestWithParam<Generation> {};

TEST_P(CliDetect, NamesTheGenerationCapacityAndSerial) {
    const Generation& g = GetParam();
    // The two numbers differ, so a serial and an aux number printed in each other's place would
    // fail.
    SimCard card(
        {"--gen", std::to_string(g.sim), "--serial", "00 01 2C 5A", "--aux", "00 00 00 07"});
    ASSERT_TRUE(card.ready()) << card.process().err();
    const CliResult r = run_cli({"detect", "--port", card.link()}, {}, 30000);
    ASSERT_EQ(r.rc, 0) << r.out << r.err;
    // The newline ends the name: without it "Kadexa I" would also match "Kadexa II", "Kadexa III"
    // and "Kadexa IV".
    EXPECT_NE(r.out.find(std::string("Generation: ") + g.name + "\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(g.capacity), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Aux number: 00 00 00 07"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Serial number: 00 01 2C 5A"), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(EveryGeneration, CliDetect, ::testing::ValuesIn(kGenerations),
                         [](const auto& info) { return "Gen" + std::to_string(info.param.sim); });

TEST(CliDetectCases, GenerationThreeSerialIsShownWithItsLabel) {
    SimCard card({"--gen", "3", "--serial", "00 01 51 00"});
    ASSERT_TRUE(card.ready()) << card.process().err();
    const CliResult r = run_cli({"detect", "--port", card.link(), "--verbose"}, {}, 30000);
    ASSERT_EQ(r.rc, 0) << r.err;
    // The label form drops the third byte, 51, and puts RR in front of the other three, which keep
    // their order.
    EXPECT_NE(r.out.find("Serial number: 00 01 51 00 (shown as RR 00 01 00)"), std::string::npos)
        << r.out;
    EXPECT_NE(r.err.find("Hardware: Kadexa III"), std::string::npos) << "--verbose: " << r.err;
}

TEST(CliDetectCases, ExitCodesForNoCartridgeAndBadUsage) {
    test::TempDir dir;
    // The folder is new and empty, so this path cannot exist and detection finds nothing.
    const CliResult none = run_cli({"detect", "--port", dir.path() + "nothing"}, {}, 30000);
    EXPECT_EQ(none.rc, 3) << none.err;
    EXPECT_NE(none.err.find("no cartridge found"), std::string::npos);
    EXPECT_EQ(run_cli({"detect", "--edition", "9"}).rc, 2);
    EXPECT_EQ(run_cli({"no-such-command"}).rc, 2);
    // The range runs backwards, from 5 to 2, and is refused as a usage mistake, with 2 rather than
    // the 3 of a card not found.
    EXPECT_EQ(run_cli({"read-sectors", "5", "2", "x"}).rc, 2);
    EXPECT_EQ(run_cli({}).rc, 2);
    EXPECT_EQ(run_cli({"--help"}).rc, 0);
}

TEST(CliDetectCases, AnswerOfAnUnknownTypeFailsWithItsFaultCode) {
    SimCard card({"--gen", "3", "--type", "0x86"});
    // A simulator that refuses the type prints no /dev/ path as its first line, so ready() is
    // false and the case is skipped rather than failed.
    if (!card.ready())
        GTEST_SKIP() << "the simulator does not offer this type: " << card.process().err();
    const CliResult r = run_cli({"detect", "--port", card.link()}, {}, 30000);
    EXPECT_EQ(r.rc, 1) << r.out << r.err;
    EXPECT_NE(r.err.find("0001"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace kadexa::e2e
