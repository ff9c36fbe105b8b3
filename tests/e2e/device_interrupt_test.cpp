// kadexa-cli read-sectors stopped by a signal or a full disk, and sector numbers it refuses:
// no partial file is left, the card is left as at a normal end, the exit code says why.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>

#include "device_e2e.h"
#include "support/small_tmpfs.h"

namespace kadexa::e2e {
namespace {

std::size_t entries_in(const std::string& dir) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
}

TEST(ReadSectorsNumbers, AnythingButDecimalOr0xIsAUsageErrorNamingTheForms) {
    struct Case {
        const char* start;
        const char* why;
    };
    constexpr Case kCases[] = {
        {"010", "a leading zero, once read as octal 8"},
        {"09", "a leading zero before 9"},
        {"-1", "negative"},
        {"1x", "a trailing letter"},
        {"4294967296", "too large"},
    };
    test::TempDir dir;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        const CliResult r = run_cli({"read-sectors", c.start, "20", dir.path() + "out.bin",
                                     "--port", dir.path() + "no-card"});
        EXPECT_EQ(r.rc, 2);
        EXPECT_NE(r.err.find("a decimal number (16) or hexadecimal with 0x (0x10)"),
                  std::string::npos)
            << r.err;
    }
    EXPECT_EQ(entries_in(dir.path()), 0u);
}

// The signal comes once the first sectors are in; the command stops after the sector it is
// reading, leaves the card and says how far it got.
TEST(ReadSectorsInterrupted, StopsAfterTheCurrentSectorAndLeavesNoFile) {
    struct Case {
        int signal;
        int exit_code;
        const char* why;
    };
    constexpr Case kCases[] = {
        {SIGINT, 130, "Ctrl-C"},
        {SIGTERM, 143, "a termination request"},
    };
    SimCard card({"--gen", "2", "--verbose"});
    ASSERT_TRUE(card.ready()) << card.process().err();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        test::TempDir out;
        Child cli(kCli,
                  {"read-sectors", "0", "100", out.path() + "read.bin", "--port", card.link()},
                  {.extra_env = {"KADEXA_HOME=" + test_data_folder()}, .cwd = {}});
        ASSERT_TRUE(cli.wait_for_err("%", 30000)) << cli.err();
        cli.send(c.signal);
        EXPECT_EQ(cli.wait(30000), c.exit_code) << cli.err();
        EXPECT_NE(cli.err().find("kadexa-cli: interrupted; read "), std::string::npos) << cli.err();
        EXPECT_NE(cli.err().find(" of 101 sectors, " + out.path() + "read.bin not written"),
                  std::string::npos)
            << cli.err();
        EXPECT_EQ(entries_in(out.path()), 0u) << "neither the file nor a partial one";
        EXPECT_TRUE(card.process().wait_for_err("leave:", 5000)) << "the card was left";
        card.process().clear_err();
    }
}

// A disk smaller than one sector: the first write fails, and the command stops there.
TEST(ReadSectorsFullDisk, FailsAtTheFirstWrite) {
    test::TempDir dir;
    const test::SmallTmpfs small(dir.path() + "small", "32k");
    if (!small.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
    SimCard card({"--gen", "3"});
    ASSERT_TRUE(card.ready()) << card.process().err();
    const std::string file = small.path() + "/read.bin";
    const CliResult r = run_cli({"read-sectors", "0", "9", file, "--port", card.link()});
    EXPECT_EQ(r.rc, 1);
    EXPECT_NE(r.err.find("kadexa-cli: cannot write " + file + ": No space left on device"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find(" 20%"), std::string::npos) << "no second sector was read";
    EXPECT_EQ(entries_in(small.path()), 0u);
}

}  // namespace
}  // namespace kadexa::e2e
