// kadexa-sim as a process on a pseudo-terminal, opened through the core's termios port:
// identification, the refusal at the wrong line settings, the link, a clean stop.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "core/app/clock.h"
#include "core/app/event_loop.h"
#include "core/link/termios_port.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace kadexa {
namespace {

using Bytes = std::vector<std::uint8_t>;

const std::string kSimulator = std::string(KADEXA_BINARY_DIR) + "/src/sim/kadexa-sim";

// One kadexa-sim process; killed if the test leaves without stopping it.
class SimProcess : public test::ChildProcess {
public:
    explicit SimProcess(const std::vector<std::string>& args) : ChildProcess(kSimulator, args) {}
    const std::string& errors() { return err(); }
    int wait_exit(int timeout_ms) { return wait(timeout_ms); }
};

// The core's termios port on real time, collecting what arrives.
class Host {
public:
    // The receiver captures this, so a Host must stay where it was built. It just appends;
    // exchange() decides when enough has arrived.
    Host() : loop_(clock_), port_(loop_) {
        port_.set_receiver(
            [this](const std::uint8_t* d, std::size_t n) { in_.insert(in_.end(), d, d + n); });
    }
    // May be called again with other settings while the port is open, which is how the tests
    // change the line after the probe. The result is returned as well as expected, so that a
    // caller can stop with ASSERT.
    bool open(const std::string& name, const LineSettings& settings) {
        const OpenResult result = port_.open(name, settings);
        EXPECT_TRUE(result.ok()) << result.detail;
        return result.ok();
    }
    // Drops what came before, sends, then runs the loop until count bytes are in or the time is
    // up. The answer can therefore be shorter than count, or empty on silence, and callers check
    // its size before indexing.
    Bytes exchange(const Bytes& out, std::size_t count, int timeout_ms) {
        in_.clear();
        EXPECT_TRUE(port_.WriteCommData(out.data(), out.size()));
        loop_.pump_until([&] { return in_.size() >= count; }, loop_.now_ms() + timeout_ms);
        return in_;
    }
    void close() { port_.close(); }

private:
    // The declaration order matters: the loop is built on the clock and the port on the loop.
    RealClock clock_;
    EventLoop loop_;
    TermiosPort port_;
    Bytes in_;
};

// Identification runs at 9600 baud with one stop bit. Afterwards the host has to reopen at 230400
// baud with two stop bits, using mark parity for generation II and no parity for generation IV.
const LineSettings kProbe{9600, 8, Parity::Mark, 1, 10};
const LineSettings kGen2{230400, 8, Parity::Mark, 2, 10};
const LineSettings kGen4{230400, 8, Parity::None, 2, 10};

class SimPtyTest : public ::testing::Test {
protected:
    // Must stay ahead of dir_, whose initialiser reads its path.
    test::TempDir temp_;
    // The folder, without the final "/".
    std::string dir_ = temp_.path().substr(0, temp_.path().size() - 1);
};

TEST_F(SimPtyTest, IdentifiesThenRefusesTheWrongLineSettings) {
    const std::string link = dir_ + "/card";
    SimProcess sim({"--gen", "2", "--serial", "00 01 2C 5A", "--link", link});
    ASSERT_TRUE(sim.started());
    const std::string path = sim.first_line(5000);
    ASSERT_EQ(path.rfind("/dev/pts/", 0), 0u) << path << sim.errors();
    char target[256] = {};
    // readlink writes no terminator. The zeroed buffer and the byte held back from its size supply
    // one.
    ASSERT_GT(readlink(link.c_str(), target, sizeof target - 1), 0);
    EXPECT_EQ(path, target);

    Host host;
    ASSERT_TRUE(host.open(link, kProbe));
    const Bytes answer = host.exchange({0x80}, 12, 2000);
    ASSERT_EQ(answer.size(), 12u);
    EXPECT_EQ(answer[0], 0x8A);
    EXPECT_EQ(answer[1], 0xC0);
    // Bytes 6 to 9 are the serial given on the command line; byte 10 follows it.
    EXPECT_EQ(Bytes(answer.begin() + 6, answer.begin() + 11),
              (Bytes{0x00, 0x01, 0x2C, 0x5A, 0x80}));

    // The card sees the slave's settings from the master side: baud rate, stop bits and the
    // mark-parity bits that a pty keeps.
    struct Wrong {
        LineSettings settings;
        const char* logged;
        const char* why;
    };
    // Each case differs from kGen2 in one setting, namely the rate, the stop bits or the parity,
    // so a refusal can be blamed on that setting.
    const Wrong wrong[] = {
        {{115200, 8, Parity::Mark, 2, 10}, "the host talks at 115200 baud", "generation I's rate"},
        {{230400, 8, Parity::Mark, 1, 10},
         "the host talks at 230400 baud, mark parity, 1 stop",
         "one stop bit"},
        {{230400, 8, Parity::None, 2, 10},
         "the host talks at 230400 baud, no parity",
         "generation II wants mark parity"},
    };
    for (const Wrong& w : wrong) {
        SCOPED_TRACE(w.why);
        ASSERT_TRUE(host.open(link, w.settings));
        EXPECT_TRUE(host.exchange({0x81, 0x70, 0xF1}, 3, 500).empty());
        // The log is searched as a whole. The three texts differ from one another, so a line left
        // by an earlier case cannot satisfy a later one.
        EXPECT_NE(sim.errors().find(w.logged), std::string::npos) << sim.errors();
    }

    ASSERT_TRUE(host.open(link, kGen2));
    // The same three bytes that met silence above are answered now, so the settings were the
    // reason and not the command.
    EXPECT_EQ(host.exchange({0x81, 0x70, 0xF1}, 3, 1000), (Bytes{0x81, 0xB0, 0x31}));
    host.close();

    EXPECT_EQ(sim.stop(SIGTERM, 3000), 0);
    struct stat st {};
    // lstat looks at the link itself. stat would also fail on a link left behind whose terminal is
    // gone, and would hide it.
    EXPECT_NE(lstat(link.c_str(), &st), 0) << "the link is removed at exit";
}

TEST_F(SimPtyTest, TheImageKeepsTheFlashAcrossARestartAndHoldsOnlyWhatWasWritten) {
    const std::string image = dir_ + "/card.img";
    Bytes data(65536);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 13 + 7);
    // Brings a fresh process to the point where it takes sector commands: the probe at 9600 baud
    // first, then the same terminal reopened at generation IV's settings.
    const auto start_card = [&](SimProcess& sim, Host& host) {
        const std::string path = sim.first_line(5000);
        ASSERT_FALSE(path.empty()) << sim.errors();
        ASSERT_TRUE(host.open(path, kProbe));
        ASSERT_EQ(host.exchange({0x80}, 12, 2000).size(), 12u);
        ASSERT_TRUE(host.open(path, kGen4));
    };
    {
        SimProcess sim({"--gen", "4", "--image", image});
        ASSERT_TRUE(sim.started());
        Host host;
        start_card(sim, host);
        // A0 sh sl 00 00 00 10, then 16 packets, each answered "Z"
        ASSERT_EQ(host.exchange({0xA0, 0x01, 0x2C, 0x00, 0x00, 0x00, 0x10}, 1, 1000), Bytes{0x5A});
        // 16 packets of 4096 bytes make one sector of 65,536, here number 0x012C = 300. The next
        // packet goes out after the card has acknowledged the one before.
        for (std::size_t at = 0; at < data.size(); at += 4096)
            ASSERT_EQ(host.exchange(Bytes(data.begin() + static_cast<std::ptrdiff_t>(at),
                                          data.begin() + static_cast<std::ptrdiff_t>(at + 4096)),
                                    1, 1000),
                      Bytes{0x5A})
                << "packet at " << at;
        host.close();
        EXPECT_EQ(sim.stop(SIGTERM, 3000), 0);
    }
    struct stat st {};
    ASSERT_EQ(stat(image.c_str(), &st), 0);
    // The whole flash would be 16384 * 65536 bytes, or 1 GiB. Even sector 300 stored at its own
    // offset would begin at 19,660,800, far past this limit of 131,072, so the image cannot be
    // laid out by flash address.
    EXPECT_LT(st.st_size, 2 * 65536) << "a 16384-sector card keeps one written sector";

    SimProcess sim({"--gen", "4", "--image", image});
    ASSERT_TRUE(sim.started());
    Host host;
    start_card(sim, host);
    ASSERT_EQ(host.exchange({0xA1, 0x01, 0x2C, 0x00, 0x00, 0x00, 0x10}, 1, 1000), Bytes{0x5A});
    Bytes read;
    // In reading the roles turn round: the host sends 0x5A and the card replies with the next 4096
    // bytes.
    for (int pull = 0; pull < 16; ++pull) {
        const Bytes block = host.exchange({0x5A}, 4096, 1000);
        ASSERT_EQ(block.size(), 4096u) << "pull " << pull;
        read.insert(read.end(), block.begin(), block.end());
    }
    EXPECT_EQ(read, data);
    host.close();
    EXPECT_EQ(sim.stop(SIGTERM, 3000), 0);
}

TEST_F(SimPtyTest, UnplugClosesTheTerminalAndRemovesTheLink) {
    const std::string link = dir_ + "/card";
    SimProcess sim({"--gen", "4", "--unplug-after", "1", "--link", link});
    ASSERT_TRUE(sim.started());
    const std::string path = sim.first_line(5000);
    ASSERT_FALSE(path.empty()) << sim.errors();
    Host host;
    ASSERT_TRUE(host.open(path, kProbe));
    EXPECT_EQ(host.exchange({0x80}, 12, 2000).size(), 12u) << "its last answer still comes";
    // Waits up to 2 s, 200 tries of 10 ms, because the simulator removes the link on its own after
    // the answer.
    for (int i = 0; i < 200 && access(link.c_str(), F_OK) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    struct stat st {};
    EXPECT_NE(lstat(link.c_str(), &st), 0);
    host.close();
    // Unplugging ends the terminal but not the process, which still has to stop cleanly on a
    // signal.
    EXPECT_EQ(sim.stop(SIGINT, 3000), 0);
}

TEST(SimProgram, HelpAndBadOptions) {
    SimProcess help({"--help"});
    EXPECT_NE(help.first_line(3000).find("Usage: kadexa-sim"), std::string::npos);
    EXPECT_EQ(help.wait_exit(3000), 0);

    SimProcess bad({"--gen", "9"});
    // Bad usage exits with 2 and explains itself on the error stream, while help exits with 0.
    EXPECT_EQ(bad.wait_exit(3000), 2);
    EXPECT_NE(bad.errors().find("--gen needs a generation from 1 to 6"), std::string::npos);
}

}  // namespace
}  // namespace kadexa
