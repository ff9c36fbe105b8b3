// The termios port on real pseudo-terminals: line settings as the master sees them, 8-bit
// clean transfer both ways, exclusive open, open errors, and the help text for a held port.
#include "core/link/termios_port.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <span>
#include <string>
#include <vector>

#include "core/app/clock.h"
#include "core/app/event_loop.h"

namespace kadexa {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Tests the termios port against the kernel's own pseudo-terminals. Pty keeps the master side,
// which plays the device, and gives the slave's name to the port. Bytes the port writes are read
// from the master, and bytes written to the master reach the receiver only while the loop is
// pumped. Because the clock is real, waits have limits and end as soon as their condition holds.
// The last tests cover the holder search, the advice text and the rule that ends a chunk.
struct Pty {
    int master = -1;
    std::string slave_name;
    Pty() {
        // openpty() opens both sides, but the slave is closed again at once so that the port under
        // test can be the one to open it.
        int slave = -1;
        char name[256] = {};
        if (::openpty(&master, &slave, name, nullptr, nullptr) == 0) {
            ::close(slave);
            slave_name = name;
        }
    }
    ~Pty() {
        // A test that has closed the master itself sets it to -1. Closing the number again could
        // hit a descriptor opened since.
        if (master >= 0) ::close(master);
    }
    // Reads exactly n bytes from the master, or fewer when nothing comes for a second.
    Bytes read(std::size_t n) const {
        Bytes out;
        while (out.size() < n) {
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, 1000) <= 0) break;
            std::uint8_t buf[512];
            // Never asks for more than is still missing, so bytes of a later message stay in the
            // terminal.
            const ssize_t got = ::read(master, buf, std::min(sizeof buf, n - out.size()));
            if (got <= 0) break;
            out.insert(out.end(), buf, buf + got);
        }
        return out;
    }
};

Bytes all_byte_values() {
    Bytes b(256);
    for (int i = 0; i < 256; ++i) b[i] = static_cast<std::uint8_t>(i);
    return b;
}

struct TermiosPortTest : ::testing::Test {
    Pty pty;
    RealClock clock;
    EventLoop loop{clock};
    TermiosPort port{loop};
    Bytes received;

    void SetUp() override {
        // A failed openpty() leaves master at -1, and the test stops here and not later with an
        // empty device name.
        ASSERT_GE(pty.master, 0);
        // Appends to a single buffer, so the tests that use it do not depend on how the bytes were
        // divided into chunks.
        port.set_receiver([this](const std::uint8_t* d, std::size_t n) {
            received.insert(received.end(), d, d + n);
        });
    }
};

TEST_F(TermiosPortTest, LineSettingsAreAppliedAsTheMasterSeesThem) {
    struct Case {
        LineSettings settings;
        speed_t speed;
        const char* why;
    };
    // The rows run on one port without closing it, so each open also has to replace the settings
    // of the row before. The third row repeats the second to show that a change is not required.
    const Case cases[] = {
        {{.baud = 9600, .parity = Parity::Mark, .stop_bits = 1}, B9600, "probe settings"},
        {{.baud = 230400, .parity = Parity::Mark, .stop_bits = 2}, B230400, "generation II"},
        {{.baud = 230400, .parity = Parity::Mark, .stop_bits = 2},
         B230400,
         "reopened with the settings it already has"},
        {{.baud = 115200, .parity = Parity::None, .stop_bits = 2}, B115200, "generation I"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ASSERT_TRUE(port.open(pty.slave_name, c.settings).ok());
        termios t{};
        // Reading the settings through the master shows what the kernel holds for the line, not
        // what the port believes it has set.
        ASSERT_EQ(::tcgetattr(pty.master, &t), 0);
        EXPECT_EQ(::cfgetospeed(&t), c.speed);
        EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.settings.stop_bits == 2);
        EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
        // CLOCAL ignores the modem status lines and a cleared CRTSCTS turns off hardware flow
        // control, so a device that drives neither can still be used.
        EXPECT_TRUE(t.c_cflag & CLOCAL);
        EXPECT_FALSE(t.c_cflag & CRTSCTS);
        // The pty itself drops PARENB; the rest of the mark-parity bits stay visible.
        EXPECT_EQ((t.c_cflag & (PARODD | CMSPAR)) == (PARODD | CMSPAR),
                  c.settings.parity == Parity::Mark);
        // Each of these flags would change or act on data: IXON takes 0x11 and 0x13 as flow
        // control, ISTRIP clears the eighth bit, and PARMRK doubles a received 0xFF when ISTRIP is
        // off.
        EXPECT_EQ(t.c_iflag & (IXON | IXOFF | IXANY | INPCK | PARMRK | ISTRIP | IGNPAR), 0u);
        // With VMIN and VTIME both 0 a read returns at once with what is there, so it cannot block
        // the loop.
        EXPECT_EQ(t.c_cc[VMIN], 0);
        EXPECT_EQ(t.c_cc[VTIME], 0);
    }
}

TEST_F(TermiosPortTest, EveryByteValuePassesUntouchedBothWays) {
    // Covers delivery without a read interval and with one of 10 ms, where the port may gather
    // bytes before it hands them over.
    for (int interval : {0, 10}) {
        SCOPED_TRACE(interval);
        LineSettings s{.baud = 230400, .parity = Parity::Mark, .stop_bits = 2};
        s.read_interval_ms = interval;
        {
            const OpenResult r = port.open(pty.slave_name, s);
            ASSERT_TRUE(r.ok()) << r.detail;
        }
        const Bytes bytes = all_byte_values();

        ASSERT_TRUE(port.WriteCommData(bytes.data(), bytes.size()));
        EXPECT_EQ(pty.read(bytes.size()), bytes);

        received.clear();
        ASSERT_EQ(::write(pty.master, bytes.data(), bytes.size()), 256);
        // The bytes may come in several chunks, so the loop runs until all 256 are there or two
        // real seconds have passed.
        loop.pump_until([&] { return received.size() >= bytes.size(); }, loop.now_ms() + 2000);
        EXPECT_EQ(received, bytes);
    }
}

TEST_F(TermiosPortTest, WritesAreRefusedWhenClosedOrEmpty) {
    const std::uint8_t b = 0x80;
    EXPECT_FALSE(port.WriteCommData(&b, 1));
    ASSERT_TRUE(port.open(pty.slave_name, {}).ok());
    EXPECT_FALSE(port.WriteCommData(&b, 0));
    port.close();
    EXPECT_FALSE(port.WriteCommData(&b, 1));
}

TEST_F(TermiosPortTest, ASecondOpenOfTheSamePortIsBusy) {
    ASSERT_TRUE(port.open(pty.slave_name, {}).ok());
    TermiosPort other(loop);
    // Both ports live in the same process, so the exclusive claim belongs to the open terminal and
    // not to the program.
    const OpenResult r = other.open(pty.slave_name, {});
    EXPECT_EQ(r.error, OpenError::Busy) << r.detail;
    EXPECT_FALSE(other.is_open());
    port.close();
    EXPECT_TRUE(other.open(pty.slave_name, {}).ok()) << "free again once closed";
}

TEST_F(TermiosPortTest, OpenErrorsAreClassifiedAndNameTheCall) {
    struct Case {
        const char* device;
        int baud;
        OpenError error;
        const char* call;
        const char* why;
    };
    // The rows fail at successive stages of opening. /dev/null can be opened but refuses the
    // terminal call. The unusual baud rate is only reached on a real terminal, so that row has no
    // device name and uses the pty.
    const Case cases[] = {
        {"/dev/ttyKadexaMissing0", 9600, OpenError::NotFound, "open", "no such device"},
        {"/dev/null", 9600, OpenError::Other, "ioctl(TIOCEXCL)", "not a terminal"},
        {nullptr, 12345, OpenError::Other, "cfsetspeed", "baud rate without a constant"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        LineSettings s;
        s.baud = c.baud;
        const OpenResult r = port.open(c.device ? c.device : pty.slave_name, s);
        EXPECT_EQ(r.error, c.error);
        // rfind() with position 0 can only match at the start, so the detail must begin with the
        // name of the call that failed.
        EXPECT_EQ(r.detail.rfind(c.call, 0), 0u) << r.detail;
        // A failure after the device was opened must not leave it held. The second and third rows
        // get that far.
        EXPECT_FALSE(port.is_open());
    }
}

TEST_F(TermiosPortTest, APortWhoseFarEndWentAwayClosesItself) {
    ASSERT_TRUE(port.open(pty.slave_name, {}).ok());
    ::close(pty.master);
    // Tells the destructor that the descriptor is already closed.
    pty.master = -1;
    // The port notices the hang-up only while the loop runs, so is_open() may still be true right
    // after the master closes.
    loop.pump_until([&] { return !port.is_open(); }, loop.now_ms() + 1000);
    EXPECT_FALSE(port.is_open());
}

TEST_F(TermiosPortTest, TheProgramHoldingAPortIsFoundAndNamed) {
    // Two pipes keep the processes in step: the child reports on ready once it has the port open,
    // and stays alive until release is closed.
    int ready[2], release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child closes its own copy of the writing end first. Otherwise its read on release would
    // never see the end of the pipe, and the parent would wait for it forever.
    if (child == 0) {
        ::close(release[1]);
        // O_NOCTTY keeps the terminal from becoming the child's controlling terminal. The child
        // ends with _exit(), so it runs no exit handlers or destructors of the test program it was
        // copied from.
        const int fd = ::open(pty.slave_name.c_str(), O_RDWR | O_NOCTTY);
        char c = fd >= 0 ? 'y' : 'n';
        (void)!::write(ready[1], &c, 1);
        (void)!::read(release[0], &c, 1);
        ::_exit(0);
    }
    char c = 0;
    // Blocks until the child has tried to open the port. A search before that could find no
    // holder.
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');

    const std::string holder = find_port_holder(pty.slave_name);
    EXPECT_NE(holder.find("(pid " + std::to_string(child) + ")"), std::string::npos) << holder;

    ::close(release[1]);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    ::close(release[0]);
    // waitpid() has returned, so the child is gone and its descriptor is closed.
    EXPECT_EQ(find_port_holder(pty.slave_name), "") << "nobody else holds it now";
}

TEST(PortOpenAdvice, NamesThePortAndTheFix) {
    struct Case {
        OpenError error;
        const char* holder;
        std::vector<std::string> expected;  // pieces the text must contain; none: no text
        const char* why;
    };
    const Case cases[] = {
        {OpenError::PermissionDenied,
         "",
         {"/dev/ttyUSB0", "\"dialout\"", "usermod"},
         "permission: the serial-port group"},
        {OpenError::Busy,
         "ModemManager (pid 812)",
         {"/dev/ttyUSB0", "ModemManager (pid 812)"},
         "busy with a known holder"},
        {OpenError::Busy, "", {"/dev/ttyUSB0", "another program"}, "busy, holder unknown"},
        {OpenError::NotFound, "", {}, "a missing port is skipped quietly"},
        {OpenError::Other, "", {}, "other failures are not the user's to fix"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        PortFacts facts;
        // The group is filled in for each row, though only the permission case has to mention it.
        facts.group = "dialout";
        facts.holder = c.holder;
        const std::string text = port_open_advice("/dev/ttyUSB0", c.error, facts);
        EXPECT_EQ(text.empty(), c.expected.empty()) << text;
        for (const auto& piece : c.expected) EXPECT_NE(text.find(piece), std::string::npos) << text;
    }
}

// With a read interval far longer than the test, only the answer rule can end a chunk: an
// answer written in pieces is handed over whole, and at once.
TEST_F(TermiosPortTest, AnAnswerOfKnownLengthIsHandedOverWholeWithoutWaitingForQuiet) {
    LineSettings s{.baud = 230400, .parity = Parity::None, .stop_bits = 2};
    // Ten minutes of quiet would be needed to end a chunk by the interval, so a quick delivery
    // must come from the length rule.
    s.read_interval_ms = 600000;
    ASSERT_TRUE(port.open(pty.slave_name, s).ok());
    std::vector<Bytes> chunks;
    port.set_receiver([&](const std::uint8_t* d, std::size_t n) { chunks.emplace_back(d, d + n); });
    // The rule sees the bytes gathered so far and returns the full length of the answer, or 0
    // while it cannot tell.
    port.set_answer_length([](std::span<const std::uint8_t> pending) -> std::size_t {
        return pending.empty() ? 0 : pending[0];  // the first byte tells the length here
    });
    const Bytes answer{5, 1, 2, 3, 4};
    for (std::size_t i = 0; i < answer.size(); ++i) {
        ASSERT_EQ(::write(pty.master, &answer[i], 1), 1);
        // The condition is never true, so the loop runs for its full 2 ms and gets a real chance
        // to deliver too early.
        loop.pump_until([] { return false; }, loop.now_ms() + 2);
        // The first byte 5 announces five bytes, so nothing may be delivered after the first four.
        // The fifth is left out of this check, as it may complete the answer within the same pump.
        if (i + 1 < answer.size()) {
            EXPECT_TRUE(chunks.empty()) << "after byte " << i;
        }
    }
    loop.pump_until([&] { return !chunks.empty(); }, loop.now_ms() + 2000);
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(chunks[0], answer);
}

}  // namespace
}  // namespace kadexa
