// kadexa-cli doctor on a simulator's pty: the port is usable, and a udev rule for it is
// refused because a pty has no USB parent. Plus the bash completion written from the tables.
#include <gtest/gtest.h>

#include <fstream>

#include "device_e2e.h"

namespace kadexa::e2e {
namespace {

// Asks doctor about one live simulator in three ways: as text, as JSON and for a udev rule. The
// simulator has to be ready first, since its link and pty paths are part of the expected text.
TEST(CliDoctor, ASimulatorPortIsUsableButGetsNoUdevRule) {
    SimCard card({"--gen", "3"});
    ASSERT_TRUE(card.ready()) << card.pty();

    const CliResult doctor = run_cli({"doctor", "--port", card.link()});
    EXPECT_EQ(doctor.rc, 0) << doctor.out << doctor.err;
    EXPECT_NE(doctor.out.find(card.link() + ": usable"), std::string::npos) << doctor.out;
    EXPECT_NE(doctor.out.find("device: " + card.pty()), std::string::npos) << doctor.out;
    EXPECT_NE(doctor.out.find("Usable: " + card.link()), std::string::npos) << doctor.out;

    const CliResult json = run_cli({"doctor", "--json", "--port", card.link()});
    EXPECT_EQ(json.rc, 0) << json.err;
    EXPECT_NE(json.out.find("\"usable\": true"), std::string::npos) << json.out;

    // The refusal goes to the error stream and standard output stays empty, so output redirected
    // into a rules file would hold no partial rule.
    const CliResult rule = run_cli({"doctor", "--udev-rule", "--port", card.link()});
    EXPECT_EQ(rule.rc, 1) << rule.out << rule.err;
    EXPECT_TRUE(rule.out.empty()) << rule.out;
    EXPECT_NE(rule.err.find("no udev rule: " + card.link() + " is not a USB device"),
              std::string::npos)
        << rule.err;
}

TEST(CliDoctor, AStoppedSimulatorsPortIsReportedMissing) {
    SimCard card({"--gen", "3"});
    ASSERT_TRUE(card.ready()) << card.pty();
    // The path is copied while the simulator still runs, so doctor is asked about exactly the link
    // that was in use before unplug().
    const std::string link = card.link();
    card.unplug();
    const CliResult doctor = run_cli({"doctor", "--port", link});
    EXPECT_EQ(doctor.rc, 1) << doctor.out << doctor.err;
    EXPECT_NE(doctor.out.find("problem: It does not exist."), std::string::npos) << doctor.out;
}

TEST(CliCompletion, TheBashScriptParsesAndNamesEveryCommandAndOption) {
    const CliResult completion = run_cli({"--completion", "bash"});
    ASSERT_EQ(completion.rc, 0) << completion.err;
    test::TempDir dir;
    const std::string script = dir.path() + "kadexa-cli.bash";
    // The temporary stream closes at the end of this statement, so bash reads a complete script.
    std::ofstream(script) << completion.out;
    // With -n bash parses the script without running it, so a syntax error shows up as a non-zero
    // exit code. The child is waited for before its output is collected.
    const CliResult syntax = [&] {
        Child bash("/bin/bash", {"-n", script});
        const int rc = bash.wait(10000);
        return CliResult{rc, bash.out(), bash.err()};
    }();
    EXPECT_EQ(syntax.rc, 0) << syntax.err;
    for (const char* name :
         {"detect", "erase", "read-sectors", "bn", "srec", "bn2", "doctor", "--udev-rule", "--json",
          "--yes", "--raw", "--max-sectors", "--port", "--edition", "decode", "encode"})
        EXPECT_NE(completion.out.find(name), std::string::npos) << name;

    // A shell without a completion script counts as a wrong command line, hence 2 and not 1.
    const CliResult wrong = run_cli({"--completion", "tcsh"});
    EXPECT_EQ(wrong.rc, 2);
}

}  // namespace
}  // namespace kadexa::e2e
