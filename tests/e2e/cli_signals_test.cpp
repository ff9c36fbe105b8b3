// kadexa-cli and SIGINT/SIGTERM at the edges of a run: a stop asked before the program could
// set its handlers, and a stop asked while an install programs the card, which runs on to its
// end and then counts as done.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "card_image_file.h"
#include "device_e2e.h"
#include "software_files.h"
#include "support/card_image_builder.h"

namespace kadexa::e2e {
namespace {

// Runs kadexa-cli with SIGTERM already pending: blocked and raised before the program is
// started, as a signal sent in its first milliseconds finds it. The wait status.
int run_with_sigterm_pending(const std::vector<std::string>& args) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        sigset_t term;
        sigemptyset(&term);
        sigaddset(&term, SIGTERM);
        ::sigprocmask(SIG_BLOCK, &term, nullptr);
        ::raise(SIGTERM);
        const int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, 1);
        ::dup2(quiet, 2);
        std::vector<char*> argv{const_cast<char*>(kCli.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(kCli.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

TEST(CliSignals, AStopAskedWhileTheProgramStartsIsNotedLikeALaterOne) {
    test::TempDir dir;
    const int status = run_with_sigterm_pending({"detect", "--port", dir.path() + "no-card"});
    ASSERT_FALSE(WIFSIGNALED(status)) << "ended by the signal's default action";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 143);
}

// The signal comes once the programming has begun: the install runs to its end, and the
// card holding the software is a success with a note, not a failure a script would see.
TEST(CliSignals, AnInstallThatCompletesDespiteAStopExitsZeroWithANote) {
    struct Case {
        int signal;
        const char* name;
    };
    constexpr Case kCases[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const std::string image = dir.path() + "card.img";
        test::CardImageBuilder b(1024);
        b.entry(test::fat_entry(2, "SYSTEM", 0, 2));
        ASSERT_EQ(write_card_image(image, 3, b.build()), "");
        SimCard card({"--gen", "3", "--image", image});
        ASSERT_TRUE(card.ready()) << card.process().err();
        const std::string bin = dir.path() + "BMW.bin", bn = dir.path() + "BMW.bn";
        write_file(bin, software_image("BMW", 3, 0x10));
        ASSERT_EQ(run_cli({"bn", "encode", bin, bn}).rc, 0);

        Child cli(kCli, {"install", bn, "--yes", "--port", card.link()},
                  {.extra_env = {"KADEXA_HOME=" + test_data_folder()}, .cwd = {}});
        ASSERT_TRUE(cli.wait_for_err("%", 60000)) << cli.err();
        cli.send(c.signal);
        // Heard at once, though the install goes on to its end.
        EXPECT_TRUE(cli.wait_for_err(std::string("kadexa-cli: ") +
                                         (c.signal == SIGINT ? "Ctrl-C" : "SIGTERM") +
                                         ": stopping at the next safe point",
                                     2000))
            << cli.err();
        EXPECT_EQ(cli.wait(120000), 0) << cli.err();
        EXPECT_NE(cli.out().find("Installed: BMW"), std::string::npos) << cli.out();
        EXPECT_NE(cli.err().find(std::string("kadexa-cli: a stop was asked (") + c.name +
                                 "), but the install had already completed"),
                  std::string::npos)
            << cli.err();
    }
}

}  // namespace
}  // namespace kadexa::e2e
