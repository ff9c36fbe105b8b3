// The link model: answers wait the latency and the line, long answers come in USB pieces,
// answers leave in order, host bytes take their time to reach the card.
#include "sim/link_model.h"

#include <gtest/gtest.h>

namespace kadexa::sim {
namespace {

// One million bytes per second makes one byte last one microsecond, so the sums in these tests can
// be read directly. The other two values are 1000 us of latency and 64-byte packets.
LinkConfig usb() {
    return {1'000'000, 1000, 64};
}

TEST(LinkModel, ShortAnswerArrivesWholeAfterTheLatency) {
    LinkModel link(usb());
    link.send({1, 2, 3}, 10'000);
    EXPECT_EQ(link.next_due(), 10'000u + 1000 + 3);
    // One microsecond early there is nothing, not even the first two bytes: a short answer is a
    // single packet.
    EXPECT_TRUE(link.take(11'002).empty());
    EXPECT_EQ(link.take(11'003), (Bytes{1, 2, 3}));
    EXPECT_TRUE(link.idle());
}

TEST(LinkModel, LongAnswerComesInPackets) {
    LinkModel link(usb());
    link.send(Bytes(4096, 7), 0);
    EXPECT_EQ(link.next_due(), 1000u + 64);
    EXPECT_EQ(link.take(1000 + 200).size(), 192u) << "three whole packets";
    EXPECT_EQ(link.take(1000 + 4096).size(), 4096u - 192);
}

TEST(LinkModel, AnswersQueueBehindEachOther) {
    LinkModel link(usb());
    link.send(Bytes(1000, 1), 0);
    link.send({9}, 0);
    EXPECT_EQ(link.take(1000 + 1000).size(), 1000u);
    // The second answer starts when the first has left the line at 2000, with no new latency
    // added.
    EXPECT_EQ(link.next_due(), 2000u + 1);
    EXPECT_EQ(link.take(2001), Bytes{9});
}

TEST(LinkModel, UnpacedLinkDeliversAtOnce) {
    // A rate of 0 means no pacing at all, not a line that stands still.
    LinkModel link({0, 0, 64});
    link.send(Bytes(65536, 3), 500);
    EXPECT_EQ(link.next_due(), 500u);
    EXPECT_EQ(link.take(500).size(), 65536u);
    EXPECT_EQ(link.arrive(65536, 500), 500u);
}

TEST(LinkModel, HostBytesTakeTheirTimeToArrive) {
    LinkModel link(usb());
    EXPECT_EQ(link.arrive(4096, 0), 4096u);
    // Sent at 100 but queued until 4096, so it ends at 4096 + 4096.
    EXPECT_EQ(link.arrive(4096, 100), 8192u) << "behind the bytes still on the line";
    EXPECT_EQ(link.arrive(1, 100'000), 100'001u);
}

TEST(LinkModel, ClearAndCancel) {
    LinkModel link(usb());
    link.send({1}, 0);
    link.send({2}, 50'000);
    link.send({3}, 90'000);
    // Drops the answers sent from 40'000 on and keeps the earlier one, even though it has not been
    // taken yet.
    link.cancel_from(40'000);
    EXPECT_EQ(link.take(1'000'000), Bytes{1});
    link.send({4}, 0);
    link.clear();
    EXPECT_TRUE(link.idle());
    EXPECT_EQ(link.next_due(), kNoTime);
}

}  // namespace
}  // namespace kadexa::sim
