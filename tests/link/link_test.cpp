// link::Link on its own, with no window: over an in-process port to a scripted peer and to the
// cartridge simulator, on virtual time; what it tells through its events.
#include "core/link/link.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app/clock.h"
#include "core/app/event_loop.h"
#include "core/app/fault_codes.h"
#include "core/link/in_process_port.h"
#include "support/scripted_peer.h"
#include "support/sim_peer.h"

namespace kadexa::test {
namespace {

// Exercises the link without a window, replacing the window by a recorder that supplies the link's
// callbacks. The link reports faults, busy steps and log lines through them and asks them for
// settings such as framing and retries, so a test sets a field, runs an exchange and reads what
// was recorded. Most tests use a scripted peer; the last one reads a whole sector from the
// simulator. The callbacks point back into the recorder, which therefore has to outlive the link.
struct Fault {
    std::string code;
    std::string why;
    bool operator==(const Fault&) const = default;
};

// What the link told, and the two facts it asks for.
struct Told {
    std::vector<Fault> faults;
    std::vector<std::string> busy;
    std::vector<std::string> log;
    std::vector<std::string> notes;
    bool framed = true;
    bool log_on = false;
    unsigned retries = 0;

    // The callbacks hold the address of this object, so it must not be moved or destroyed while a
    // link uses them. The settings are read at the time of the call, which lets a test change them
    // after the link is built.
    link::Events events() {
        return {
            .fault =
                [this](std::string_view c, std::string_view w) {
                    faults.push_back({std::string(c), std::string(w)});
                },
            .busy_step = [this](const std::string& m) { busy.push_back(m); },
            .log_wanted = [this] { return log_on; },
            .log = [this](const std::string& l) { log.push_back(l); },
            .note = [this](const std::string& l) { notes.push_back(l); },
            .framed = [this] { return framed; },
            .retries = [this] { return retries; },
        };
    }
};

class LinkAlone : public ::testing::Test {
protected:
    // Declaration order matters: the link is built last from the port, loop and recorder, and so
    // is destroyed first, before what it refers to.
    VirtualClock clock;
    EventLoop loop{clock};
    InProcessBus bus;
    ScriptedPeer peer;
    InProcessPort port{loop, bus};
    Told told;
    link::Link l{&port, loop, told.events()};

    void SetUp() override {
        bus.attach("COM3", &peer);
        ASSERT_TRUE(port.open("COM3", {}).ok());
    }
};

// Held without a checksum; the link adds 0xF1 when it sends.
constexpr std::uint8_t kPresence[] = {0x81, 0x70};

TEST_F(LinkAlone, AFramedPackageIsAnsweredAndLogged) {
    told.log_on = true;
    peer.replies.push_back(ScriptedPeer::once({0x81, 0xB0, 0x31}, 4));
    const std::uint64_t start = clock.now_ms();
    ASSERT_TRUE(l.send_package(kPresence, {.total_ms = 2000, .try_ms = 1000}));
    ASSERT_EQ(peer.writes.size(), 1u);
    EXPECT_EQ(peer.writes[0].bytes, (Bytes{0x81, 0x70, 0xF1}));
    EXPECT_EQ(Bytes(l.answer().begin(), l.answer().end()), (Bytes{0x81, 0xB0, 0x31}));
    EXPECT_EQ(told.busy, std::vector<std::string>{">>"}) << "one step as the try starts";
    const std::string at = std::to_string(start), then = std::to_string(start + 4);
    // The log gets an empty line, then the sent bytes in angle brackets and the received ones in
    // square brackets. The time stands directly before the first byte, with no space, and the
    // reply's is 4 ms later.
    EXPECT_EQ(told.log,
              (std::vector<std::string>{"", "< " + at + "81 70 F1 >", "[ " + then + "81 B0 31 ]"}));
    EXPECT_TRUE(told.faults.empty());
}

TEST_F(LinkAlone, FailuresAreToldAsFaultsWithTheirCause) {
    struct Case {
        bool unplug;
        Fault fault;
        const char* why;
    };
    const Case cases[] = {
        {false, {"0000", ""}, "silent card: no reply"},
        {true,
         {"0002", "The cartridge's port went away: the cartridge was unplugged"},
         "unplugged card: the port is gone"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Faults accumulate in the recorder, so they are cleared for the check that each failure
        // reports exactly one.
        told.faults.clear();
        peer.plugged = !c.unplug;
        EXPECT_FALSE(l.send_raw(std::vector<std::uint8_t>{0xA3}, {}));
        ASSERT_EQ(told.faults.size(), 1u);
        EXPECT_EQ(told.faults[0], c.fault);
        EXPECT_EQ(l.lost(), c.unplug);
    }
}

TEST_F(LinkAlone, ASendOnceGoesOnceAndCountsAsSent) {
    const std::uint64_t start = clock.now_ms();
    EXPECT_TRUE(
        l.send_package(kPresence, {.total_ms = 2000, .try_ms = 300, .mode = link::Send::Once}));
    EXPECT_EQ(peer.writes.size(), 1u);
    EXPECT_EQ(clock.now_ms(), start + 300);
    EXPECT_TRUE(told.busy.empty());
}

TEST_F(LinkAlone, ABulkReadCollectsItsBlockAndDropsWhatComesAfter) {
    told.framed = false;
    l.expect_bulk(4096);
    // 1000 + 3096 bytes complete the block at 6 ms; the chunk at 9 ms is surplus and arrives on
    // its own.
    peer.replies.push_back({TimedChunk{3, Bytes(1000, 0x11)}, TimedChunk{6, Bytes(3096, 0x22)},
                            TimedChunk{9, Bytes(50, 0x33)}});
    ASSERT_TRUE(l.send_raw(std::vector<std::uint8_t>{protocol::kPull}, {}));
    // The send returns once the block is complete, so this pause is what lets the late chunk
    // arrive while the link is still in bulk mode.
    l.pause(20);
    l.packet_mode();
    ASSERT_EQ(l.bulk().size(), 4096u);
    // Index 999 is the last byte of the first chunk and 4095 the last of the second, which shows
    // that they were joined in order and that no 0x33 got in.
    EXPECT_EQ(l.bulk()[999], 0x11);
    EXPECT_EQ(l.bulk()[4095], 0x22);
    l.drop_bulk();
    EXPECT_TRUE(l.bulk().empty());
}

TEST_F(LinkAlone, APortThatOutlivesItsLinkDeliversNowhere) {
    {
        link::Link brief{&port, loop, told.events()};
        peer.respond = [](const Bytes&) { return ScriptedPeer::once({0x5A}, 5); };
        const std::uint8_t b = 0xA3;
        // The answer is due 5 ms later, but the link ends with this scope, so the 10 ms pumped
        // below deliver it after the link has gone.
        ASSERT_TRUE(brief.write({&b, 1}));
    }
    loop.pump(10);
    EXPECT_TRUE(told.log.empty());
}

TEST(LinkOverTheSimulator, AGenerationThreeSectorComesBackWhole) {
    VirtualClock clock;
    EventLoop loop{clock};
    InProcessBus bus;
    sim::Config config;
    config.generation = 3;
    SimPeer card(config);
    InProcessPort port{loop, bus};
    bus.attach("COM3", &card);
    Told told;
    told.framed = false;
    link::Link l{&port, loop, told.events()};

    ASSERT_TRUE(
        port.open("COM3", {.baud = protocol::kProbeBaud, .parity = Parity::Mark, .stop_bits = 1})
            .ok());
    l.forget_answer();
    const std::uint8_t identify = protocol::kIdentify;
    // Identify is written and awaited by hand, at the probe line settings. The earlier answer is
    // forgotten first, so that the wait can end only on a new one. The port is then reopened at
    // the working speed before any sector command.
    ASSERT_TRUE(l.write({&identify, 1}));
    ASSERT_TRUE(l.wait_for_reply(clock.now_ms() + 1000));
    ASSERT_TRUE(port.open("COM3", {.baud = 230400, .parity = Parity::None, .stop_bits = 2}).ok());

    Bytes block(protocol::kSectorSize);
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>(i * 7);
    // The pattern goes into sector 2, the number carried in the read header below.
    card.cartridge().flash().replace(2, 0, block);
    // The header is answered by an acknowledgement, so the link must expect a packet here and
    // change to bulk only afterwards.
    l.expect_packet();
    ASSERT_TRUE(
        l.send_raw(std::vector<std::uint8_t>{protocol::kReadSector, 0, 2, 0, 0, 0, 0x10}, {}));
    // Starts the bulk read with nothing expected yet. Each pass then raises the expectation by one
    // packet before its pull goes out, and the packets add up in the same buffer until the sector
    // is full.
    l.expect_bulk(0);
    while (l.bulk().size() < protocol::kSectorSize) {
        l.expect_more_bulk(protocol::kPacketSize);
        ASSERT_TRUE(l.send_raw(std::vector<std::uint8_t>{protocol::kPull}, {}));
    }
    l.packet_mode();
    EXPECT_EQ(l.bulk(), block);
    EXPECT_TRUE(told.faults.empty());
}

}  // namespace
}  // namespace kadexa::test
