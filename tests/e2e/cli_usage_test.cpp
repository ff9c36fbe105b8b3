// kadexa-cli's answers to a command line a newcomer gets wrong: short, with the way out.
#include <gtest/gtest.h>

#include "device_e2e.h"

namespace kadexa::e2e {
namespace {

// Each case must exit with its code, carry its expected text on stderr and stay short: no command
// list and under 200 bytes.
TEST(CliUsage, AMistakeGetsAShortAnswerThatPointsTheWay) {
    struct Case {
        std::vector<std::string> args;
        int rc;
        // Looked for as a substring of stderr, so a closing newline counts: "unknown command
        // frobnicate\n" matches only when no suggestion follows the name.
        const char* said;
        const char* why;
    };
    const Case cases[] = {
        {{"lst"}, 2, "kadexa-cli: unknown command lst (did you mean list?)\n", "a slip of list"},
        {{"instlal", "A.bn"}, 2, "(did you mean install?)", "two letters swapped"},
        {{"frobnicate"}, 2, "kadexa-cli: unknown command frobnicate\n", "nothing near it"},
        {{"--completion", "zsh"}, 2, "the completion is for bash only, not zsh", "another shell"},
        {{"station", "--ports", ":::", "list"}, 2, "--ports ::: names no port", "no port named"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const CliResult r = run_cli(c.args);
        EXPECT_EQ(r.rc, c.rc) << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("Commands:"), std::string::npos) << "not the whole help: " << r.err;
        EXPECT_LT(r.err.size(), 200u) << r.err;
    }
}

TEST(CliUsage, APortThatIsNotThereIsNamed) {
    test::TempDir dir;
    // The path lies in a fresh temporary folder, so it is missing whatever adapters the machine
    // has.
    const std::string typo = dir.path() + "ttyUSB9";
    const CliResult r = run_cli({"detect", "--port", typo});
    // 3 rather than the 2 of a usage mistake: the command line was well formed, the port was
    // absent.
    EXPECT_EQ(r.rc, 3);
    EXPECT_NE(r.err.find("kadexa-cli: " + typo + " does not exist\n"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace kadexa::e2e
