// The in-process port: open by name, writes reach the peer, output arrives by the clock.
#include "core/link/in_process_port.h"

#include <gtest/gtest.h>

#include "core/app/clock.h"
#include "core/app/event_loop.h"
#include "support/scripted_peer.h"

namespace kadexa {
namespace {

using test::Bytes;
using test::ScriptedPeer;
using test::TimedChunk;

// Exercises the in-process port on its own, without a window, against a scripted peer attached to
// the bus as COM3. Opening looks the name up on the bus and passes the line settings to the peer.
// A write reaches the peer at once, while its output waits until the loop pumps the virtual clock
// to the due time and then goes to the receiver. The port needs the loop and the bus, and the loop
// needs the clock, so the members are declared in that order.
struct InProcessPortTest : ::testing::Test {
    VirtualClock clock;
    EventLoop loop{clock};
    InProcessBus bus;
    ScriptedPeer peer;
    InProcessPort port{loop, bus};
    std::vector<Bytes> chunks;

    void SetUp() override {
        bus.attach("COM3", &peer);
        // Each delivery is stored as its own entry, so the tests can see where chunks begin and
        // end as well as their bytes.
        port.set_receiver(
            [this](const std::uint8_t* d, std::size_t n) { chunks.emplace_back(d, d + n); });
    }
};

TEST_F(InProcessPortTest, OpenTellsThePeerTheLineSettingsAndFailsForMissingOrUnplugged) {
    const LineSettings probe{.baud = 9600, .parity = Parity::Mark, .stop_bits = 1};
    ASSERT_TRUE(port.open("COM3", probe).ok());
    ASSERT_EQ(peer.settings_seen.size(), 1u);
    EXPECT_EQ(peer.settings_seen[0], probe);

    EXPECT_EQ(port.open("COM9", probe).error, OpenError::NotFound);
    // A failed open also gives up the COM3 connection that was open before it. A caller cannot
    // fall back on the old port.
    EXPECT_FALSE(port.is_open());

    peer.plugged = false;
    // A peer that is attached but unplugged gives the same error as an unknown name.
    EXPECT_EQ(port.open("COM3", probe).error, OpenError::NotFound);
}

TEST_F(InProcessPortTest, WritesReachThePeerAtTheClockTimeAndAreRefusedWhenNotPossible) {
    const std::uint8_t bytes[] = {0x81, 0x70, 0xF1};
    EXPECT_FALSE(port.WriteCommData(bytes, 3)) << "closed port";
    ASSERT_TRUE(port.open("COM3", {}).ok());
    EXPECT_FALSE(port.WriteCommData(bytes, 0)) << "length 0";
    // Moves the clock off its starting value, so a write stamped with the time of opening would be
    // noticed.
    clock.advance(40);
    EXPECT_TRUE(port.WriteCommData(bytes, 3));
    ASSERT_EQ(peer.writes.size(), 1u);
    EXPECT_EQ(peer.writes[0].at_ms, clock.now_ms());
    EXPECT_EQ(peer.writes[0].bytes, (Bytes{0x81, 0x70, 0xF1}));

    peer.plugged = false;
    EXPECT_FALSE(port.WriteCommData(bytes, 3)) << "unplugged peer";
}

TEST_F(InProcessPortTest, OutputArrivesAsOneChunkPerDueTimeWhileTheLoopPumps) {
    ASSERT_TRUE(port.open("COM3", {}).ok());
    // Two pieces are due at 5 ms and are handed over together as 0x81 0xB0. The piece due at 30 ms
    // comes as a second chunk.
    peer.replies.push_back({TimedChunk{5, {0x81}}, TimedChunk{5, {0xB0}}, TimedChunk{30, {0x31}}});
    const std::uint8_t cmd[] = {0x81, 0x70, 0xF1};
    const std::uint64_t start = clock.now_ms();
    ASSERT_TRUE(port.WriteCommData(cmd, 3));

    loop.pump(4);
    EXPECT_TRUE(chunks.empty()) << "nothing is due yet";
    // The limit is an absolute time, start + 100. Reaching it would mean that no output came.
    loop.pump_until([&] { return !chunks.empty(); }, start + 100);
    EXPECT_EQ(clock.now_ms(), start + 5) << "the loop waits exactly until the output is due";
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(chunks[0], (Bytes{0x81, 0xB0}));
    loop.pump_until([&] { return chunks.size() == 2; }, start + 100);
    EXPECT_EQ(chunks.at(1), (Bytes{0x31}));
}

TEST_F(InProcessPortTest, NothingArrivesAfterClose) {
    ASSERT_TRUE(port.open("COM3", {}).ok());
    // push() takes an absolute time, unlike the replies above, which count from the write.
    peer.push(clock.now_ms() + 1, {0x5A});
    port.close();
    // Pumps well past the due time of 1 ms, so an empty list means the byte was dropped and not
    // merely late.
    loop.pump(10);
    EXPECT_TRUE(chunks.empty());
}

}  // namespace
}  // namespace kadexa
