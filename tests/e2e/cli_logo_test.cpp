// kadexa-cli logo against kadexa-sim: the start-up set the build made is written to a Kadexa V
// and a Kadexa VI and read back equal; a serial outside the table writes nothing.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "device_e2e.h"

namespace kadexa::e2e {
namespace {

TEST(CliLogo, TheSetIsWrittenToGenerationsVAndVIAndReadBackEqual) {
    struct Case {
        const char* generation;
        const char* serial;
        int set;
        const char* why;
    };
    constexpr Case kCases[] = {
        {"5", "00 01 80 00", 1, "generation V, the reserved sectors from U - 32"},
        {"6", "00 03 F4 7F", 2, "generation VI, the system space"},
    };
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.why);
        SimCard card({"--gen", k.generation, "--units", "4096", "--serial", k.serial});
        ASSERT_TRUE(card.ready());
        const CliResult r = run_cli({"logo", "--json", "--port", card.link()}, {}, 120000);
        ASSERT_EQ(r.rc, 0) << r.err << r.out;
        const nlohmann::json j = nlohmann::json::parse(r.out, nullptr, false);
        EXPECT_EQ(j["set"], k.set) << r.out;
        EXPECT_EQ(j["sectors"], 14);
        EXPECT_EQ(j["read_back"], "equal") << r.out;
        if (std::string(k.generation) == "5") {
            EXPECT_EQ(j["first_physical_sector"], 4064);
        }
    }
}

TEST(CliLogo, ASerialOutsideTheTableWritesNothing) {
    SimCard card({"--gen", "6", "--units", "4096", "--serial", "00 03 20 00"});
    ASSERT_TRUE(card.ready());
    const CliResult r = run_cli({"logo", "--port", card.link()}, {}, 60000);
    EXPECT_EQ(r.rc, 1);
    EXPECT_NE(r.err.find("no start-up set belongs to serial 00 03 20 00"), std::string::npos)
        << r.err;
    // A script asking for JSON gets the refusal as JSON too.
    const CliResult json = run_cli({"logo", "--json", "--port", card.link()}, {}, 60000);
    EXPECT_EQ(json.rc, 1);
    const nlohmann::json j = nlohmann::json::parse(json.out, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << json.out;
    EXPECT_EQ(j["error"], "no start-up set belongs to serial 00 03 20 00") << json.out;
    EXPECT_EQ(j["serial"], "00 03 20 00");
}

// A data folder of its own (KADEXA_HOME) holds no start-up set: the one the build left
// beside the program is found there.
TEST(CliLogo, WithADataFolderOfItsOwnTheSetBesideTheProgramIsFound) {
    test::TempDir home;
    SimCard card({"--gen", "5", "--units", "4096", "--serial", "00 01 80 00"});
    ASSERT_TRUE(card.ready());
    const CliResult r =
        run_cli({"logo", "--json", "--port", card.link()}, {"KADEXA_HOME=" + home.path()}, 120000);
    ASSERT_EQ(r.rc, 0) << r.err << r.out;
    const nlohmann::json j = nlohmann::json::parse(r.out, nullptr, false);
    EXPECT_EQ(j["read_back"], "equal") << r.out;
}

}  // namespace
}  // namespace kadexa::e2e
