// An exchange over a real pseudo-terminal through the termios port, on the real clock: the
// window switches the line to mark parity and two stop bits, and a peer thread on the master
// side checks the line settings and answers.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <thread>

#include "core/link/termios_port.h"
#include "core/window/tform_main.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/test_platform.h"

namespace kadexa::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads exactly n bytes from fd, giving up after a second of silence.
Bytes read_exactly(int fd, std::size_t n) {
    Bytes out;
    // A terminal may hand over a message in several pieces, so reading goes on until n bytes are
    // there. The second of patience starts again with each piece.
    while (out.size() < n) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 1000) <= 0) break;
        std::uint8_t buf[4096];
        // The limit keeps the read from taking bytes beyond n, which belong to the next message
        // and would be lost to the next call.
        const ssize_t got = ::read(fd, buf, std::min(sizeof buf, n - out.size()));
        if (got <= 0) break;
        out.insert(out.end(), buf, buf + got);
    }
    return out;
}

TEST(PtyExchange, MarkParityAndTwoStopBitsReachTheLineAndAnExchangeCompletes) {
    int master = -1, slave = -1;
    char name[256] = {};
    ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    ::close(slave);

    RealClock clock;
    EventLoop loop(clock);
    ScriptedDialogs dialogs;
    TempDir data, config;
    TermiosPort port(loop);
    TestPlatform world;
    TForm_MAIN form({.Edition = kEditionCustomer},
                    world.make(clock, loop, dialogs, &port, data.path(), config.path()));
    form.Timer_download.set_enabled(false);

    const LineSettings gen2{.baud = 230400, .parity = Parity::Mark, .stop_bits = 2};
    ASSERT_TRUE(port.open(name, gen2).ok());
    termios t{};
    ASSERT_EQ(::tcgetattr(master, &t), 0);
    EXPECT_EQ(::cfgetospeed(&t), static_cast<speed_t>(B230400));
    EXPECT_TRUE(t.c_cflag & CSTOPB);
    EXPECT_EQ(t.c_cflag & (PARODD | CMSPAR), static_cast<tcflag_t>(PARODD | CMSPAR));

    Bytes packet(256);
    for (int i = 0; i < 256; ++i) packet[i] = static_cast<std::uint8_t>(255 - i);
    Bytes presence_seen, packet_seen;
    std::thread peer([&] {
        presence_seen = read_exactly(master, 3);
        const std::uint8_t reply[] = {0x81, 0xB0, 0x31};
        if (::write(master, reply, 3) != 3) return;
        packet_seen = read_exactly(master, packet.size());
        const std::uint8_t done = 0x5A;
        (void)!::write(master, &done, 1);
    });

    const std::uint64_t start = clock.now_ms();
    form.Device_Generation = Generation::KDX2;
    const std::uint8_t presence_packet[] = {0x81, 0x70};
    const bool presence = form.Send_Package(presence_packet, 0, 2000, 1000);
    form.Device_Generation = Generation::KDX3;
    const bool raw = form.Send_Package_KDX3(packet.data(), 2000, 1000, 0, packet.size());
    const std::uint64_t elapsed = clock.now_ms() - start;
    peer.join();
    ::close(master);

    EXPECT_TRUE(presence);
    EXPECT_EQ(presence_seen, (Bytes{0x81, 0x70, 0xF1}));
    EXPECT_TRUE(raw);
    EXPECT_EQ(packet_seen, packet) << "every byte value passes untouched";
    EXPECT_LT(elapsed, 1000u) << "answered exchanges end with their answers, not time-outs";
}

// A terminal that hangs up (the adapter unplugged, the simulator gone) ends the wait at once,
// even under the erase's 200,000 ms try, with the unplug fault instead of a time-out.
TEST(PtyExchange, AHangUpEndsALongWaitAtOnceWithThePortGoneFault) {
    int master = -1, slave = -1;
    char name[256] = {};
    ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    ::close(slave);

    RealClock clock;
    EventLoop loop(clock);
    ScriptedDialogs dialogs;
    TempDir data, config;
    TermiosPort port(loop);
    TestPlatform world;
    TForm_MAIN form({.Edition = kEditionCustomer},
                    world.make(clock, loop, dialogs, &port, data.path(), config.path()));
    form.Timer_download.set_enabled(false);
    ASSERT_TRUE(port.open(name, LineSettings{.baud = 230400}).ok());

    Bytes erase_seen;
    std::thread peer([&] {
        erase_seen = read_exactly(master, 3);
        ::close(master);
    });
    form.Device_Generation = Generation::KDX3;
    const Bytes erase{0xA2, 0x00, 0x06};
    const std::uint64_t start = clock.now_ms();
    const bool ok = form.Send_Package_KDX3(erase.data(), 200000, 200000, 0, erase.size());
    const std::uint64_t elapsed = clock.now_ms() - start;
    peer.join();

    EXPECT_FALSE(ok);
    EXPECT_EQ(erase_seen, erase);
    EXPECT_LT(elapsed, 5000u) << "the hang-up ends the wait, not the try time";
    EXPECT_EQ(form.Last_Fault, "0002");
    EXPECT_TRUE(form.Comm1_Lost());
    EXPECT_FALSE(port.is_open());
}

}  // namespace
}  // namespace kadexa::test
