// kadexa-cli qc against kadexa-sim on a pty: the self-test steps of a generation III card run
// to their end and report OK, and a card that fails its self-test gives the failing stage's
// fault code with exit status 1; STEP1 of a generation II card runs through every sector.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "device_e2e.h"

namespace kadexa::e2e {
namespace {

struct QcCase {
    const char* step;
    std::vector<std::string> faults;
    bool ok;
    const char* fault;
    const char* why;
};

TEST(CliQc, SelfTestStepsOfGenerationIII) {
    const QcCase cases[] = {
        {"1", {}, true, nullptr, "STEP1 (blank) runs through its 768 marks"},
        {"2", {}, true, nullptr, "STEP2 (loop) runs through its 512 marks"},
        {"2", {"--qc-fail", "3"}, false, "1001", "a sector failing its compare"},
    };
    for (const QcCase& c : cases) {
        SCOPED_TRACE(c.why);
        test::TempDir home, config;
        std::vector<std::string> args = {"--gen", "3", "--type", "0x84"};
        args.insert(args.end(), c.faults.begin(), c.faults.end());
        SimCard card(args);
        ASSERT_TRUE(card.ready()) << card.pty();
        const CliResult r =
            run_cli({"qc", "--step", c.step, "--json", "--edition", "1", "--port", card.link()},
                    {"KADEXA_HOME=" + home.path(), "XDG_CONFIG_HOME=" + config.path()}, 120000);
        ASSERT_EQ(r.rc, c.ok ? 0 : 1) << r.out << r.err;
        const auto j = nlohmann::json::parse(r.out);
        EXPECT_EQ(j["ok"], c.ok);
        EXPECT_EQ(j["generation"], "Kadexa III");
        if (c.fault) {
            EXPECT_EQ(j["fault"], c.fault);
        } else {
            EXPECT_TRUE(j["fault"].is_null());
        }
    }
}

// Generation II is tested sector by sector on real time, about 1.1 s each: a suite named
// ...Slow gets a longer deadline and starts early in a parallel run.
TEST(CliQcSlow, SelfTestStep1OfGenerationIITestsEverySector) {
    test::TempDir home, config;
    SimCard card({"--gen", "2"});
    ASSERT_TRUE(card.ready()) << card.pty();
    const CliResult r =
        run_cli({"qc", "--step", "1", "--json", "--edition", "1", "--port", card.link()},
                {"KADEXA_HOME=" + home.path(), "XDG_CONFIG_HOME=" + config.path()}, 480000);
    ASSERT_EQ(r.rc, 0) << r.out << r.err;
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["ok"], true);
    EXPECT_EQ(j["generation"], "Kadexa II");
    EXPECT_TRUE(j["fault"].is_null()) << j["fault"];
    const auto& log = j["log"];
    // The check pass follows only a Q.C. pass over all 128 sectors.
    EXPECT_NE(std::find(log.begin(), log.end(), "Checking....."), log.end()) << r.out;
    EXPECT_NE(std::find(log.begin(), log.end(), "Blank data OK!!"), log.end()) << r.out;
    EXPECT_NE(r.err.find("100%"), std::string::npos) << "the progress bar on stderr";
}

}  // namespace
}  // namespace kadexa::e2e
