// Answers handed over by their known length: what each write awaits, the length rule, and a
// table of answers split and merged into chunks that the parsers take exactly as they take
// the whole answer in one chunk.
#include "core/link/answer_length.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/link/link.h"
#include "link_fixture.h"

namespace kadexa::test {
namespace {

using link::Awaited;

// Tests the rule that lets received bytes go to the parser as soon as an answer is known to be
// whole. One function maps the bytes just written to the kind of answer they await; the other
// turns that kind and the receive state into a byte count, with 0 meaning that only a quiet line
// ends the chunk. Two tables drive them as plain functions. The fixture then feeds a window
// through its receive handler and compares the state left by gathered chunks with that left by one
// whole chunk. The link keeps state between deliveries, so each run has to be prepared afresh.
TEST(AnswerLength, EachWriteAwaitsItsAnswer) {
    struct Case {
        Bytes written;
        bool framed;
        Awaited awaited;
        const char* why;
    };
    // A frame ends with the low byte of the sum of the bytes before it: 0x81 + 0x70 = 0xF1. The
    // row ending in 0xF2 misses that by one, so it is not taken for a frame and its answer stays
    // Unknown.
    const Case cases[] = {
        {{0x80}, true, Awaited::Unknown, "identify: four extension bytes may follow"},
        {{0x80}, false, Awaited::Unknown, "identify on a later generation"},
        {{0x81, 0x70, 0xF1}, true, Awaited::Frame, "presence check"},
        {{0x00}, true, Awaited::Frame, "the byte after a 64 KB read asks for the sums frame"},
        {{0x81, 0x70, 0xF1}, false, Awaited::Frame, "framed presence check on generation III"},
        {{0x81, 0x70, 0xF2}, false, Awaited::Unknown, "not a frame: bad sum"},
        {{0xA1, 0, 5, 0, 0, 0, 0x10}, false, Awaited::Acknowledgement, "read header"},
        {{0xA8, 0, 1, 0, 0, 0, 0x10, 0, 1}, false, Awaited::Acknowledgement, "system header"},
        {{0xA2, 0, 6}, false, Awaited::Acknowledgement, "pair erase"},
        {{0xA3}, false, Awaited::Acknowledgement, "chip erase"},
        {{0xAA}, false, Awaited::Acknowledgement, "command mode"},
        {{0x09, 0xA1, 0, 0, 0, 7, 0, 0, 0, 0x10}, false, Awaited::Acknowledgement, "unit read"},
        {{0x04, 0xAB, 1, 0, 2}, false, Awaited::Acknowledgement, "system space write"},
        {{0xA5, 0x01}, false, Awaited::Unknown, "self-test: its stream ends by quiet"},
        {{0x05, 0xFF, 1, 2, 3, 4}, false, Awaited::Unknown, "leave command mode"},
        {{}, false, Awaited::Unknown, "nothing written"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(link::awaited_after(c.written, c.framed), c.awaited);
    }
    // A write of 4096 bytes awaits an acknowledgement too, not only the short headers in the
    // table.
    EXPECT_EQ(link::awaited_after(Bytes(4096, 0xA1), false), Awaited::Acknowledgement);
}

TEST(AnswerLength, TheRuleCountsFromTheStartOfWhatIsPending) {
    struct Case {
        link::ReceiveState state;
        Bytes pending;
        std::size_t whole;
        const char* why;
    };
    // The result counts from the first pending byte, not from the start of the answer. Length byte
    // 0x83 gives n = 3, so a frame is 3 + 2 = 5 bytes; with 2 already parsed, 3 are left, and with
    // 5 parsed the result is 0. An overrun bulk count also gives 0, never a negative number turned
    // into a huge size.
    const Case cases[] = {
        {{.bulk = true, .count = 4096}, {1, 2}, 4096, "bulk: the count still expected"},
        {{.bulk = true, .count = 0}, {1}, 0, "bulk complete: a stray byte waits for quiet"},
        {{.bulk = true, .count = -3}, {1}, 0, "bulk overrun"},
        {{.awaited = Awaited::Frame}, {0x83}, 5, "frame: n + 2 from its length byte"},
        {{.count = 2, .first = 0x83, .awaited = Awaited::Frame}, {0x12}, 3, "rest of a frame"},
        {{.count = 5, .first = 0x83, .awaited = Awaited::Frame}, {0x12}, 0, "past n + 2"},
        {{.awaited = Awaited::Frame}, {}, 0, "nothing yet"},
        {{.awaited = Awaited::Acknowledgement}, {0x5A}, 1, "done"},
        {{.awaited = Awaited::Acknowledgement}, {0x5C, 0x5A}, 1, "progress mark"},
        {{.awaited = Awaited::Acknowledgement}, {0xD0}, 0, "not an acknowledgement"},
        {{.awaited = Awaited::Unknown}, {0xC0, 1, 2}, 0, "unknown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(link::answer_length(c.state, c.pending), c.whole);
    }
}

// The port's gathering, arrival by arrival: a chunk goes to the parser once the rule says
// it is whole; what is left when the line falls quiet goes as the last chunk.
class SplitAndMerged : public LinkFixture {
protected:
    // What two deliveries must agree on. The first eight bytes of the receive buffer are compared
    // whatever the count is, so bytes beyond a short answer matter too, while of a longer packet
    // answer only the first eight and the count are checked.
    struct Outcome {
        bool received;
        std::int32_t count;
        Bytes rx;
        Bytes bulk;
        bool operator==(const Outcome&) const = default;
    };
    // Mode 0 arms the link for a bulk block of count bytes; any other mode arms it for a packet,
    // and count must then be 0 for the check below to hold.
    void prepare(Generation g, const Bytes& written, int mode, std::int32_t count) {
        form->Device_Generation = g;
        link::Link& l = form->link();
        l.forget_answer();
        l.drop_bulk();
        if (mode == 0)
            l.expect_bulk(static_cast<std::size_t>(count));
        else
            l.expect_packet();
        // The count runs in opposite directions: a bulk read starts at the bytes still expected,
        // such as 300, while a packet starts at 0 and grows with what is received.
        ASSERT_EQ(l.rx_count(), count);
        l.await_answer_to(written);
    }
    Outcome outcome() const {
        const link::Link& l = form->link();
        return {l.reply_received(), l.rx_count(), Bytes(l.rx().begin(), l.rx().begin() + 8),
                l.bulk()};
    }
    void deliver_gathered(const std::vector<Bytes>& arrivals) {
        Bytes pending;
        for (const Bytes& a : arrivals) {
            pending.insert(pending.end(), a.begin(), a.end());
            // The state is read again for each arrival, because a delivered chunk changes it. For
            // 0x81, 0xB0, 0x31 arriving singly the rule says 3 each time, so the first two are
            // held and the third releases all of them.
            const std::size_t whole = link::answer_length(form->link().receive_state(), pending);
            if (whole > 0 && pending.size() >= whole) {
                // Everything pending goes, not just the bytes the rule asked for, so a surplus
                // byte reaches the parser in the same chunk as the answer.
                form->Comm1ReceiveData(pending.data(), pending.size());
                pending.clear();
            }
        }
        if (!pending.empty()) form->Comm1ReceiveData(pending.data(), pending.size());
    }
};

TEST_F(SplitAndMerged, TheParsersTakeAGatheredAnswerAsTheyTakeItWhole) {
    struct Case {
        Generation generation;
        Bytes written;
        int mode;
        std::int32_t count;
        Bytes answer;
        const char* why;
    };
    // The factor 5 is odd, so the pattern repeats only after 256 bytes and a lost or misplaced
    // chunk changes the content.
    Bytes block(300);
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>(i * 5);
    // No row states an expected result. The reference is the outcome of one whole delivery, so
    // answers that are refused have to be refused alike however they are cut.
    const Case cases[] = {
        {Generation::KDX1, {0x81, 0x70, 0xF1}, 1, 0, {0x81, 0xB0, 0x31}, "good frame"},
        {Generation::KDX2, {0x81, 0x70, 0xF1}, 1, 0, {0x81, 0xB0, 0x32}, "bad checksum"},
        {Generation::KDX2, {0x00}, 1, 0, {0x83, 0x7F, 0x12, 0x34, 0x48}, "sums frame"},
        {Generation::KDX1, {0x80}, 1, 0, {0x81, 0xC0, 1, 2, 3, 4, 0x4B}, "identify, extended"},
        {Generation::KDX2, {0x00}, 0, 300, block, "bulk block"},
        {Generation::KDX3, {0xA1, 0, 5, 0, 0, 0, 0x10}, 1, 0, {0x5A}, "acknowledged header"},
        {Generation::KDX3, {0xA3}, 1, 0, {0x5B}, "progress mark"},
        {Generation::KDX3, {0x81, 0x70, 0xF1}, 1, 0, {0x81, 0xB0, 0x31}, "framed on III"},
        {Generation::KDX3, {0xA5, 0x07}, 1, 0, {0x5A, 0x07}, "self-test answer"},
        {Generation::KDX3, {0x80}, 1, 0, {0x8A, 0xC0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0xE9}, "identify"},
        {Generation::KDX6, {0x02, 0x5A, 0x00}, 0, 300, block, "unit pull"},
        {Generation::KDX3, {0xA1, 0, 5, 0, 0, 0, 0x10}, 1, 0, {0xD0}, "unexpected byte"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        prepare(c.generation, c.written, c.mode, c.count);
        form->Comm1ReceiveData(c.answer.data(), c.answer.size());
        const Outcome whole = outcome();
        // Short answers are cut at every position. The 300-byte block is cut at 1, 38, 75 and so
        // on up to 297.
        for (std::size_t cut = 1; cut<c.answer.size(); cut += c.answer.size()> 20 ? 37 : 1) {
            SCOPED_TRACE(cut);
            prepare(c.generation, c.written, c.mode, c.count);
            const Bytes head(c.answer.begin(), c.answer.begin() + static_cast<std::ptrdiff_t>(cut));
            const Bytes tail(c.answer.begin() + static_cast<std::ptrdiff_t>(cut), c.answer.end());
            deliver_gathered({head, tail});
            EXPECT_EQ(outcome(), whole) << "split in two";
        }
        prepare(c.generation, c.written, c.mode, c.count);
        std::vector<Bytes> bytes;
        for (std::uint8_t b : c.answer) bytes.push_back({b});
        deliver_gathered(bytes);
        EXPECT_EQ(outcome(), whole) << "one byte at a time";
    }
}

// A stray byte in the same read as the answer stays with it, as it did when the quiet line
// ended every chunk: a frame with a surplus byte is no reply.
TEST_F(SplitAndMerged, BytesMergedIntoOneReadStayOneChunk) {
    // The rule asks for 3 bytes and 4 are pending, so all four go as one chunk. The frame no
    // longer fits its length and is refused, yet its bytes are counted.
    prepare(Generation::KDX2, {0x81, 0x70, 0xF1}, 1, 0);
    deliver_gathered({{0x81, 0xB0, 0x31, 0x5A}});
    EXPECT_FALSE(form->link().reply_received());
    EXPECT_EQ(form->link().rx_count(), 4);

    // One byte is enough for an acknowledgement, but both go together; the reply is accepted and
    // the count is 2.
    prepare(Generation::KDX3, {0xA1, 0, 5, 0, 0, 0, 0x10}, 1, 0);
    deliver_gathered({{0x5B, 0x5A}});
    EXPECT_TRUE(form->link().reply_received());
    EXPECT_EQ(form->link().rx_count(), 2);

    // With 4 bytes expected, the first 2 are held. The next arrival makes 5, and the surplus byte
    // stays in the stream because it came in the chunk that completed the block.
    prepare(Generation::KDX3, {0x5A}, 0, 4);
    deliver_gathered({{1, 2}, {3, 4, 5}});
    EXPECT_TRUE(form->link().reply_received());
    EXPECT_EQ(form->Bulk_Stream, (Bytes{1, 2, 3, 4, 5}));
}

}  // namespace
}  // namespace kadexa::test
