// What kadexa-cli says on stderr without --verbose: a --port it cannot use (a terminal another
// process holds exclusively, respected even when running as root; a path that is no terminal)
// and a data folder it cannot keep settings in.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "device_e2e.h"

namespace kadexa::e2e {
namespace {

TEST(CliPortMessages, AnExclusivelyHeldTerminalIsNotTakenAndTheHolderIsNamed) {
    SimCard card({"--gen", "3"});
    ASSERT_TRUE(card.ready()) << card.process().err();
    // O_CLOEXEC keeps the descriptor out of the kadexa-cli child, so this process stays the one
    // holder to be named. O_NOCTTY keeps the pty from becoming the test's controlling terminal.
    const int held = ::open(card.pty().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::ioctl(held, TIOCEXCL), 0);  // exclusive, but no flock

    // The descriptor stays open during the whole run, since closing it earlier would end the hold.
    const CliResult r = run_cli({"detect", "--port", card.link()}, {}, 30000);
    ::close(held);
    EXPECT_EQ(r.rc, 3) << r.out << r.err;
    EXPECT_EQ(r.out.find("Generation:"), std::string::npos) << "detected through a held port";
    EXPECT_NE(r.err.find("it is in use by"), std::string::npos) << r.err;
    // The holder is this test process, so its own pid must appear in the message.
    EXPECT_NE(r.err.find("(pid " + std::to_string(::getpid()) + ")"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("no cartridge found"), std::string::npos) << r.err;
}

TEST(CliPortMessages, APortThatIsNoTerminalSaysWhatItIs) {
    test::TempDir dir;
    const std::string file = dir.path() + "file", folder = dir.path() + "folder",
                      fifo = dir.path() + "fifo";
    std::ofstream(file) << "not a port";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    // Nothing opens the other end of the FIFO, so a program that opened it for reading in the
    // ordinary blocking way would wait here without end.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    struct Case {
        std::string port;
        const char* what;
    };
    const Case cases[] = {
        {file, "a regular file, not a terminal"},
        {folder, "a directory, not a terminal"},
        {fifo, "a FIFO, not a terminal"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CliResult r = run_cli({"detect", "--port", c.port}, {}, 30000);
        EXPECT_EQ(r.rc, 3);
        EXPECT_NE(r.err.find(c.port + ": it is " + c.what), std::string::npos) << r.err;
    }
}

TEST(CliStartNotices, AnUnusableDataFolderIsReportedOnceAtStart) {
    test::TempDir dir;
    const std::string file = dir.path() + "home";
    std::ofstream(file) << "a file, not a folder";
    // The port does not exist either, so the run ends with exit code 3 and needs no simulator. The
    // notice about the folder must appear all the same.
    const CliResult r =
        run_cli({"detect", "--port", dir.path() + "none"}, {"KADEXA_HOME=" + file}, 30000);
    EXPECT_EQ(r.rc, 3);
    const std::string line = "The data folder " + file + "/ cannot be used (it is not a folder)";
    const std::size_t at = r.err.find(line);
    EXPECT_NE(at, std::string::npos) << r.err;
    // The second search starts one character after the first hit, so it finds only a repeat of the
    // line.
    EXPECT_EQ(r.err.find(line, at + 1), std::string::npos) << "once";
}

}  // namespace
}  // namespace kadexa::e2e
