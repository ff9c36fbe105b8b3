// The send-and-wait routines on virtual time against a scripted peer: what goes out, which
// answers are taken, the retry rules and the fault report.
#include <gtest/gtest.h>

#include "link_fixture.h"

namespace kadexa::test {
namespace {

using protocol::kLongOperationMs;

// Runs the window's two send-and-wait routines, framed and raw, against a peer whose answers and
// their delays are scripted. Each test sets the generation and the command buffer, lets the
// routine write and wait, then checks the recorded writes, the clock and the fault shown. Time is
// virtual, so most durations are compared exactly. Peer, port and window are shared within a test,
// which is why table loops clear the writes, and where needed the memo, before each row.
enum class Routine { Framed, Raw };

class Exchange : public LinkFixture {
protected:
    // The presence check of generation II, or the raw erase of generation III.
    bool exchange(Routine r, int total_ms, int try_ms) {
        // The framed command is handed over without its checksum, which the routine appends before
        // sending. The raw command goes out as it stands, with its length given as the last
        // argument.
        if (r == Routine::Framed) {
            form->Device_Generation = Generation::KDX2;
            set_tx({0x81, 0x70});
            return form->Send_Package(tx.data(), 0, total_ms, try_ms);
        }
        form->Device_Generation = Generation::KDX3;
        set_tx({0xA3});
        return form->Send_Package_KDX3(tx.data(), total_ms, try_ms, 0, 1);
    }
    static Reply good(Routine r) {
        return ScriptedPeer::once(r == Routine::Framed ? Bytes{0x81, 0xB0, 0x31} : Bytes{0x5A});
    }
    // An answer the exchange does not take: another command's reply, or a Q.C. failure mark.
    static Reply unexpected(Routine r) {
        // The framed variant has a correct checksum, 0x81 + 0xC0 = 0x141, so it is refused only
        // for its command: 0x70 awaits 0x70 + 0x40 = 0xB0, not 0xC0.
        return ScriptedPeer::once(r == Routine::Framed ? Bytes{0x81, 0xC0, 0x41} : Bytes{0xD0});
    }
};

TEST_F(Exchange, APresenceCheckGoesOutFramedAndIsAnswered) {
    peer.replies.push_back(ScriptedPeer::once({0x81, 0xB0, 0x31}, 3));
    const std::uint64_t start = now();
    EXPECT_TRUE(exchange(Routine::Framed, 2000, 1000));
    ASSERT_EQ(peer.writes.size(), 1u);
    EXPECT_EQ(peer.writes[0].bytes, (Bytes{0x81, 0x70, 0xF1}));
    EXPECT_EQ(now(), start + 3) << "returns as soon as the answer is complete";
    EXPECT_FALSE(reported_fault());
}

TEST_F(Exchange, AFramedAnswerIsMatchedToTheCommandInTxBuffer) {
    struct Case {
        std::uint8_t generation;
        Bytes tx;
        Bytes sent;
        Bytes answer;
        bool ok;
        const char* why;
    };
    // The accepted reply carries the command plus 0x40: 0x01 gives 0x41 and 0x70 gives 0xB0. In
    // the second row the leading 0x02 still counts in the checksum, 0x02 + 0x81 + 0x70 = 0xF3. In
    // the last row 0x30 would need 0x70, so a well-formed 0xB0 reply is refused.
    const Case cases[] = {
        {1,
         {0x82, 0x01, 0x05},
         {0x82, 0x01, 0x05, 0x88},
         {0x81, 0x41, 0xC2},
         true,
         "select sector: command + 0x40"},
        {5,
         {0x02, 0x81, 0x70},
         {0x02, 0x81, 0x70, 0xF3},
         {0x81, 0xB0, 0x31},
         true,
         "generation VI presence: the command is Tx byte 2"},
        {1,
         {0x81, 0x30},
         {0x81, 0x30, 0xB1},
         {0x81, 0xB0, 0x31},
         false,
         "an answer to another command"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        peer.writes.clear();
        // The peer gives the same answer to every write, so a refused one comes back on each
        // retry. That is why only the first write is compared and their number is left open.
        peer.respond = [&](const Bytes&) { return ScriptedPeer::once(c.answer); };
        form->Device_Generation = Generation{c.generation};
        // Clears what a longer command of an earlier row left behind, since the copy below
        // overwrites only as many bytes as the new command has.
        tx.fill(0);
        std::copy(c.tx.begin(), c.tx.end(), tx.begin());
        EXPECT_EQ(form->Send_Package(tx.data(), 0, 2000, 1000), c.ok);
        ASSERT_FALSE(peer.writes.empty());
        EXPECT_EQ(peer.writes[0].bytes, c.sent);
    }
}

TEST_F(Exchange, AReplySplitOverChunksIsAssembledAndAcceptedOnceComplete) {
    // The pieces arrive 2, 4 and 9 ms after the write. The exchange must end at 9 ms, neither at
    // the first piece nor at the end of the try.
    peer.replies.push_back({TimedChunk{2, {0x81}}, TimedChunk{4, {0xB0}}, TimedChunk{9, {0x31}}});
    const std::uint64_t start = now();
    EXPECT_TRUE(exchange(Routine::Framed, 2000, 1000));
    EXPECT_EQ(now(), start + 9);
    EXPECT_EQ(peer.writes.size(), 1u);
}

TEST_F(Exchange, ASplitReplyWithABadChecksumIsNotTakenAndTheExchangeTriesAgain) {
    // The sum of 0x81 and 0xB0 ends in 0x31, so the final 0x30 spoils the frame. No early resend
    // follows: the second write comes when the first try's 1000 ms are over.
    peer.replies.push_back({TimedChunk{2, {0x81}}, TimedChunk{4, {0xB0, 0x30}}});
    peer.replies.push_back(ScriptedPeer::once({0x81, 0xB0, 0x31}));
    const std::uint64_t start = now();
    EXPECT_TRUE(exchange(Routine::Framed, 2000, 1000));
    ASSERT_EQ(peer.writes.size(), 2u);
    EXPECT_EQ(peer.writes[1].at_ms, start + 1000) << "the bad frame is waited out as silence";
}

TEST_F(Exchange, AnExtendedReplyIsAcceptedByItsLength) {
    // The length byte 0x81 alone would mean a 3-byte frame. Four extension bytes before the
    // checksum are allowed as well, and they count in it: 0x81 + 0xB0 + 1 + 2 + 3 + 4 = 0x13B,
    // which ends in 0x3B.
    peer.replies.push_back(ScriptedPeer::once({0x81, 0xB0, 0x01, 0x02, 0x03, 0x04, 0x3B}));
    EXPECT_TRUE(exchange(Routine::Framed, 2000, 1000));
}

TEST_F(Exchange, GenerationThreeAnswersZOrAProgressMark) {
    struct Case {
        Bytes answer;
        bool ok;
        const char* why;
    };
    const Case cases[] = {
        {{0x5A}, true, "\"Z\": done"},
        {{0x5B}, true, "\"[\": accepted like Z"},
        {{0x5C, 0x5C}, true, "\"\\\": accepted like Z"},
        {{0xD0}, false, "anything else is not an answer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        peer.respond = [&](const Bytes&) { return ScriptedPeer::once(c.answer); };
        EXPECT_EQ(exchange(Routine::Raw, 2000, 1000), c.ok);
    }
}

TEST_F(Exchange, UnderTheLongRuleASilentPeerFailsAfterRetryCountPlusOneTries) {
    struct Case {
        Routine routine;
        unsigned retries;
        const char* why;
    };
    constexpr Case cases[] = {
        {Routine::Framed, 5, "framed, five retries"},
        {Routine::Framed, 0, "framed, no retry: one try"},
        {Routine::Raw, 10, "raw, ten retries"},
        {Routine::Raw, 0, "raw, no retry: one try"},
    };
    // Each row needs an empty memo, because the fault line is counted as exactly one. With five
    // retries there are 6 writes and 6000 ms pass.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        peer.writes.clear();
        form->Memo1.clear();
        form->Retry_Count = c.retries;
        const std::uint64_t start = now();
        EXPECT_FALSE(exchange(c.routine, kLongOperationMs, 1000));
        EXPECT_EQ(peer.writes.size(), c.retries + 1);
        EXPECT_EQ(now(), start + (c.retries + 1) * 1000) << "long before the 200000 ms";
        EXPECT_TRUE(reported_fault());
        EXPECT_EQ(form->Memo1.lines.size(), 1u) << "one fault line";
    }
}

TEST_F(Exchange, WithAnyOtherTotalASilentPeerIsTriedUntilTheDeadline) {
    for (Routine r : {Routine::Framed, Routine::Raw}) {
        SCOPED_TRACE(r == Routine::Framed ? "framed" : "raw");
        peer.writes.clear();
        form->Retry_Count = 0;  // not counted outside the long rule
        const std::uint64_t start = now();
        // A try starts every 300 ms while the total lasts: the seventh at 1800 ms, while an eighth
        // would fall at 2100, past the 2000 ms deadline.
        EXPECT_FALSE(exchange(r, 2000, 300));
        ASSERT_EQ(peer.writes.size(), 7u) << "tries at 0, 300, ..., 1800 ms";
        EXPECT_EQ(peer.writes.back().at_ms, start + 1800);
        EXPECT_TRUE(reported_fault());
    }
}

TEST_F(Exchange, AnUnexpectedReplyUnderTheLongRuleResetsTheRetriesAfterAPause) {
    for (Routine r : {Routine::Framed, Routine::Raw}) {
        SCOPED_TRACE(r == Routine::Framed ? "framed" : "raw");
        peer.writes.clear();
        // An empty entry is a silent try. Two retries allow three tries; the unexpected answer to
        // the third starts the count again and gives three more, hence six writes.
        peer.replies = {{}, {}, unexpected(r)};  // then silence
        form->Retry_Count = 2;
        EXPECT_FALSE(exchange(r, kLongOperationMs, 1000));
        // Without the reset the fourth try would be the last; with it the count starts again.
        ASSERT_EQ(peer.writes.size(), 6u);
        // The answer takes 1 ms to arrive and the pause before the next try is 500 ms, so the
        // routine does not wait out the 1000 ms try.
        EXPECT_EQ(peer.writes[3].at_ms - peer.writes[2].at_ms, 1u + 500u);
    }
}

TEST_F(Exchange, ACardThatKeepsAnsweringBusyKeepsALongOperationAliveUntilItIsDone) {
    // With no retries a single silent try would end the operation. Each of the 50 refused answers
    // resets the count instead, so the 51st write still goes out and gets the good reply.
    form->Retry_Count = 0;
    for (int i = 0; i < 50; ++i) peer.replies.push_back(unexpected(Routine::Framed));
    peer.replies.push_back(good(Routine::Framed));
    EXPECT_TRUE(exchange(Routine::Framed, kLongOperationMs, 1000));
    EXPECT_EQ(peer.writes.size(), 51u);
}

TEST_F(Exchange, AnAnswerThatIsTooLongIsIgnoredAndTheNextTryIsTaken) {
    for (Routine r : {Routine::Framed, Routine::Raw}) {
        SCOPED_TRACE(r == Routine::Framed ? "framed" : "raw");
        peer.writes.clear();
        // Both bursts open like a proper answer, 0x81 0xB0 for the framed routine and 0x5A for the
        // raw one, so it is the length of 200 bytes that rules them out.
        Bytes burst(200, 0x5A);
        burst[0] = 0x81;
        burst[1] = 0xB0;
        if (r == Routine::Raw) burst[0] = 0x5A;
        peer.replies = {ScriptedPeer::once(burst), good(r)};
        EXPECT_TRUE(exchange(r, 5000, 1000));
        EXPECT_EQ(peer.writes.size(), 2u);
    }
}

TEST_F(Exchange, ABulkPullSucceedsWhenItsBlockIsComplete) {
    form->Device_Generation = Generation::KDX3;
    form->link().forget_answer();  // no packet answer in the buffer
    form->link().expect_bulk(4096);
    // 1500 + 2596 = 4096, so the second chunk completes the block. The count runs down from the
    // expected size, which is why it ends at 0.
    peer.replies.push_back({TimedChunk{5, Bytes(1500, 0x01)}, TimedChunk{9, Bytes(2596, 0x02)}});
    set_tx({protocol::kPull});
    EXPECT_TRUE(form->Send_Package_KDX3(tx.data(), 2000, 1000, 0, 1));
    EXPECT_EQ(form->Bulk_Stream.size(), 4096u);
    EXPECT_EQ(form->link().rx_count(), 0);
}

TEST_F(Exchange, SingleSendModeWritesOnceAndSucceedsWhateverComes) {
    form->Device_Generation = Generation::KDX2;
    set_tx({0x81, 0x90});
    const std::uint64_t start = now();
    // Mode 1 sends once. The silent peer costs one full try of 300 ms, the 2000 ms total leads to
    // no second write, and the result is still true.
    EXPECT_TRUE(form->Send_Package(tx.data(), 1, 2000, 300));
    ASSERT_EQ(peer.writes.size(), 1u);
    EXPECT_EQ(peer.writes[0].bytes, (Bytes{0x81, 0x90, 0x11}));
    EXPECT_EQ(now(), start + 300);
    EXPECT_TRUE(form->StaticText_Status2.caption.empty()) << "no busy indicator, no fault";
}

// A port that stays open but takes no bytes (a full output buffer that never drains).
class RefusingPort final : public SerialPort {
public:
    // Reports itself open while refusing every write, so a refused write can be told apart from a
    // lost port. It drops the receiver, so nothing can come back through it.
    OpenResult open(const std::string&, const LineSettings&) override { return {}; }
    void close() override {}
    bool is_open() const override { return true; }
    bool WriteCommData(const std::uint8_t*, std::size_t) override { return false; }
    void set_receiver(Receiver) override {}
};

TEST_F(Exchange, ARefusedWriteIsATryWithoutReplyAndAGonePortEndsAtOnce) {
    RefusingPort refusing;
    form->Comm1 = &refusing;
    std::uint64_t start = now();
    EXPECT_FALSE(exchange(Routine::Raw, 2000, 1000));
    EXPECT_EQ(now(), start + 2000) << "each refused try is waited out, not spun";
    EXPECT_TRUE(reported_fault());
    EXPECT_FALSE(form->Comm1_Lost());
    // The refusing port is local to this test while the window lives on until the fixture is torn
    // down, so the window must not be left pointing at it.
    form->Comm1 = &port;

    struct Case {
        Routine routine;
        bool close;
        const char* why;
    };
    constexpr Case kCases[] = {
        {Routine::Framed, true, "a closed port"},
        {Routine::Raw, false, "a peer that unplugged, under the long-operation rule"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        // Each row starts from an open port, since an earlier one may have closed it.
        ASSERT_TRUE(port.open("COM3", {}).ok());
        if (c.close)
            port.close();
        else
            peer.plugged = false;
        // The total is passed as the try time too, so any wait at all would show on the clock.
        const int total = c.routine == Routine::Raw ? kLongOperationMs : 2000;
        start = now();
        EXPECT_FALSE(exchange(c.routine, total, total));
        EXPECT_EQ(now(), start) << "nothing can arrive on a port that is gone";
        EXPECT_EQ(form->StaticText_Status2.caption, form->Message_Cache[63] + "0002");
        EXPECT_TRUE(form->Comm1_Lost());
    }
}

// The peer goes away while the exchange waits: the wait ends then, not at the try's end.
TEST_F(Exchange, APeerThatUnplugsDuringTheWaitEndsItAtOnce) {
    // The timer switches itself off in its first tick, so the peer is unplugged once, 300 ms into
    // the wait.
    Timer unplug;
    unplug.attach(f.loop, [&] {
        peer.plugged = false;
        unplug.set_enabled(false);
    });
    unplug.set_interval(300);
    unplug.set_enabled(true);
    const std::uint64_t start = now();
    EXPECT_FALSE(exchange(Routine::Raw, kLongOperationMs, kLongOperationMs));
    EXPECT_LT(now() - start, 1000u);
    EXPECT_EQ(form->Last_Fault, "0002");
}

TEST_F(Exchange, TheRawWaitMovesTheBusyIndicatorEvery200Ms) {
    peer.replies.push_back(ScriptedPeer::once({0x5A}, 900));
    // The indicator must start at step 0, because the five steps expected below are a full round.
    // The answer at 900 ms comes before a sixth step would be due at 1000 ms.
    busy_at_first_step();
    EXPECT_TRUE(exchange(Routine::Raw, 2000, 1000));
    // One step when the try starts, four more at 200, 400, 600 and 800 ms: five, back to 0.
    EXPECT_EQ(form->link().busy_step(), 0);
    EXPECT_EQ(form->link().busy_marks(), ">");
}

TEST_F(Exchange, AWindowGoneBeforeItsPortHearsNothing) {
    peer.respond = [](const Bytes&) { return ScriptedPeer::once({0x5A}, 5); };
    exchange(Routine::Raw, 2000, 1000);
    const std::uint8_t b = 0xA3;
    // Written straight to the port, so nobody waits for the answer and it is still 5 ms away when
    // the window is destroyed.
    ASSERT_TRUE(port.WriteCommData(&b, 1));
    // From here on the fixture's form pointer dangles and must not be used. The test passes by
    // reaching its end after the answer has come due.
    f.form.reset();
    f.loop.pump(10);  // the answer arrives for a window that no longer exists
    SUCCEED();
}

}  // namespace
}  // namespace kadexa::test
