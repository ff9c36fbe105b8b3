// The receive path: frame assembly of generations I-II, chunk replacement of III-VI, bulk
// blocks, dispatch by generation, and packets larger than Rx_Buffer.
#include <gtest/gtest.h>

#include <vector>

#include "core/link/link.h"
#include "core/link/link_frame.h"
#include "link_fixture.h"

namespace kadexa::test {
namespace {

class ReceiveParsers : public LinkFixture {
protected:
    void feed(const Bytes& chunk) { form->Comm1ReceiveData(chunk.data(), chunk.size()); }
    void packet_mode() { form->link().expect_packet(); }
};

TEST_F(ReceiveParsers, AGenerationOneTwoReplyIsTakenOnlyWhenCompleteWithAGoodChecksum) {
    struct Case {
        std::vector<Bytes> chunks;
        std::vector<bool> received_after;  // Reply_Received after each chunk
        const char* why;
    };
    const Case cases[] = {
        {{{0x81, 0xB0, 0x31}}, {true}, "one chunk, n + 2"},
        {{{0x81}, {0xB0}, {0x31}}, {false, false, true}, "one byte per chunk"},
        {{{0x83, 0x7F}, {0x12, 0x34, 0x48}}, {false, true}, "data answer split in two"},
        {{{0x81, 0xB0}, {0x01, 0x02, 0x03}, {0x04, 0x3B}},
         {false, false, true},
         "n + 6: four extension bytes before the checksum"},
        {{{0x81, 0xB0, 0x32}}, {false}, "wrong checksum"},
        {{{0x81, 0xB0}, {0x00}}, {false, false}, "wrong checksum, split"},
        {{{0x81, 0xB0, 0x31, 0x5A}}, {false}, "surplus byte in the same chunk: length differs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        form->Device_Generation = Generation::KDX2;
        packet_mode();
        for (std::size_t i = 0; i < c.chunks.size(); ++i) {
            feed(c.chunks[i]);
            EXPECT_EQ(form->link().reply_received(), c.received_after[i]) << "after chunk " << i;
        }
    }
}

TEST_F(ReceiveParsers, GenerationsThreeToSixTakeEachChunkWholeInPlaceOfTheLast) {
    form->Device_Generation = Generation::KDX3;
    packet_mode();
    feed({0x5B, 0x5B});
    EXPECT_TRUE(form->link().reply_received());
    EXPECT_EQ(form->link().rx_count(), 2);
    feed({0x5A});
    EXPECT_EQ(form->link().rx()[0], 0x5A);
    EXPECT_EQ(form->link().rx_count(), 1);
}

TEST_F(ReceiveParsers, EachGenerationReachesItsParser) {
    struct Case {
        std::uint8_t generation;
        bool takes_any_chunk;
        const char* why;
    };
    constexpr Case cases[] = {
        {0, false, "Kadexa I: frames"},   {1, false, "Kadexa II: frames"},
        {2, true, "Kadexa III: chunks"},  {5, true, "Kadexa VI in command mode"},
        {6, true, "Kadexa VI before it"}, {7, true, "unknown codes forward to the same parser"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        form->Device_Generation = Generation{c.generation};
        packet_mode();
        feed({0x81, 0xB0});  // half a frame
        EXPECT_EQ(form->link().reply_received(), c.takes_any_chunk);
    }
}

TEST_F(ReceiveParsers, ABulkBlockCompletesAtItsExpectedCountAndCannotGrowWithoutEnd) {
    for (std::uint8_t generation : {1, 2}) {
        SCOPED_TRACE(static_cast<int>(generation));
        form->Device_Generation = Generation{generation};
        form->link().expect_bulk(4096);
        feed(Bytes(1000, 0x11));
        EXPECT_FALSE(form->link().reply_received());
        EXPECT_EQ(form->link().rx_count(), 3096);
        feed(Bytes(3096, 0x22));
        EXPECT_TRUE(form->link().reply_received());
        EXPECT_EQ(form->Bulk_Stream.size(), 4096u);
        EXPECT_EQ(form->Bulk_Stream[999], 0x11);
        EXPECT_EQ(form->Bulk_Stream[1000], 0x22);
        // A babbling card after the block: nothing more is kept.
        for (int i = 0; i < 100; ++i) feed(Bytes(4096, 0x33));
        EXPECT_EQ(form->Bulk_Stream.size(), 4096u);
    }
}

TEST_F(ReceiveParsers, ASurplusInTheLastBulkChunkEndsTheBlockAndStaysVisible) {
    form->Device_Generation = Generation::KDX3;
    form->link().expect_bulk(10);
    feed(Bytes(12, 0x44));
    EXPECT_TRUE(form->link().reply_received());
    EXPECT_EQ(form->Bulk_Stream.size(), 12u) << "the caller's size check sees the surplus";
}

TEST_F(ReceiveParsers, PacketsLongerThanRxBufferKeepTheirStartAndAreNeverAReply) {
    Bytes burst(200);
    for (std::size_t i = 0; i < burst.size(); ++i) burst[i] = static_cast<std::uint8_t>(i);
    burst[0] = 0x5A;  // looks like a good answer of generation III
    struct Case {
        std::uint8_t generation;
        std::vector<std::size_t> split;  // chunk sizes
        const char* why;
    };
    const Case cases[] = {
        {1, {200}, "frames: one burst"},
        {1, {100, 100}, "frames: the second chunk overflows"},
        {1, {128, 72}, "frames: buffer exactly full, then more"},
        {2, {200}, "chunks: one burst"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        form->Device_Generation = Generation{c.generation};
        form->link().take_answer(Bytes(protocol::kBufferSize, 0xEE));
        packet_mode();
        const std::uint8_t mode_before = form->link().receive_mode();
        std::size_t at = 0;
        for (std::size_t n : c.split) {
            feed(Bytes(burst.begin() + at, burst.begin() + at + n));
            at += n;
        }
        EXPECT_FALSE(form->link().reply_received());
        EXPECT_TRUE(std::equal(form->link().rx().begin(), form->link().rx().end(), burst.begin()));
        EXPECT_EQ(form->link().receive_mode(), mode_before)
            << "nothing after Rx_Buffer was touched";
    }
}

TEST(LinkFrame, FramesAndAnswersArePureFunctions) {
    const std::uint8_t presence[] = {0x81, 0x70};
    EXPECT_EQ(link::make_frame(presence), (std::vector<std::uint8_t>{0x81, 0x70, 0xF1}));
    const std::uint8_t gen6_presence[] = {0x02, 0x81, 0x70};
    EXPECT_EQ(link::make_frame(gen6_presence), (std::vector<std::uint8_t>{0x02, 0x81, 0x70, 0xF3}));
    EXPECT_EQ(link::frame_state({}), link::FrameState::Incomplete);
    // An 8-bit counter is never above 0xFF, so the loop has no condition and leaves from inside,
    // before ++b would wrap to 0 and start again.
    for (std::uint8_t b = 0;; ++b) {
        EXPECT_EQ(link::is_kdx3_answer(b), b == 0x5A || b == 0x5B || b == 0x5C) << int(b);
        if (b == 0xFF) break;
    }
}

}  // namespace
}  // namespace kadexa::test
