// SimPeer, the adapter that puts the simulator behind an in-process port.
#include "support/sim_peer.h"

#include <gtest/gtest.h>

namespace kadexa::test {
namespace {

// Drives SimPeer directly with line settings, raw bytes and explicit times, and checks what comes
// back and when it is due. UINT64_MAX from next_output_ms() means that nothing is waiting. Both
// tests identify at 9600 baud with mark parity, then change the line settings: one after taking
// the answer, the other while it is still pending.
TEST(SimPeer, PassesSettingsBytesAndTime) {
    sim::Config config;
    config.generation = 2;
    SimPeer peer(config);
    peer.line_settings({9600, 8, Parity::Mark, 1, 10});
    const std::uint8_t identify = 0x80;
    peer.receive(&identify, 1, 5000);
    const std::uint64_t due = peer.next_output_ms();
    ASSERT_GT(due, 5000u);
    ASSERT_LT(due, 5010u);
    EXPECT_EQ(peer.take_output(due).size(), 12u);
    EXPECT_EQ(peer.next_output_ms(), UINT64_MAX);

    peer.line_settings({230400, 8, Parity::None, 2, 10});
    const std::uint8_t presence[] = {0x81, 0x70, 0xF1};
    peer.receive(presence, 3, 6000);
    EXPECT_EQ(peer.next_output_ms(), UINT64_MAX) << "generation II wants mark parity";
    EXPECT_TRUE(peer.logged("mark parity"));
    EXPECT_TRUE(peer.connected());
}

TEST(SimPeer, AReopenedPortStartsEmpty) {
    sim::Config config;
    config.generation = 4;
    SimPeer peer(config);
    peer.line_settings({9600, 8, Parity::Mark, 1, 10});
    const std::uint8_t identify = 0x80;
    peer.receive(&identify, 1, 100);
    peer.line_settings({230400, 8, Parity::None, 2, 10});
    // The answer to 0x80 was never taken, so the change of settings must have dropped it. The
    // card's identified state has to survive that change.
    EXPECT_EQ(peer.next_output_ms(), UINT64_MAX);
    EXPECT_TRUE(peer.cartridge().identified());
}

}  // namespace
}  // namespace kadexa::test
