// Probing every port at once: the same winner as a scan (the last listed port that answered),
// every listed port sent the identify byte, one probe's wait for all, and the ports that
// answer for a station.
#include <gtest/gtest.h>

#include "core/device/detect_state.h"
#include "core/device/probe_answers.h"
#include "device_fixture.h"

namespace kadexa {
namespace {

using test::Bytes;
using test::DeviceFixture;

// A generation III identify answer: length 10, 0xC0, eight ID bytes, type 0x82.
const Bytes kAnswer{0x0A, 0xC0, 0, 0, 0, 1, 0, 0, 0, 2, 0x82};

// Opened with no bytes yet. In the table below this is the one state that can hold up the
// decision, because the port may still answer.
ProbeAnswer waiting() {
    ProbeAnswer a;
    a.opened = true;
    return a;
}
// The bytes go through probe_receive with framing off instead of setting fields by hand, so the
// table also relies on the answer being accepted: the first byte, 0x0A, announces the ten bytes
// that follow it.
ProbeAnswer answered() {
    ProbeAnswer a = waiting();
    probe_receive(a, false, kAnswer);
    return a;
}
ProbeAnswer closed() {
    return {};
}
// The length byte announces ten bytes and two follow. Without framing this ends the port's chances
// at once, whereas half of a framed answer is kept until the rest arrives.
ProbeAnswer garbled() {
    ProbeAnswer a = waiting();
    probe_receive(a, false, Bytes{0x0A, 0xC0, 1});
    return a;
}

TEST(ProbeAnswers, TheLastListedAnswerWinsAndWaitingStopsWhenNothingLaterCanWin) {
    // settled is the result when the probe may stop as soon as the winner can no longer change;
    // settled_all is the result when every opened port has to finish first. For a waiting port
    // followed by an answered one they differ: true and false.
    struct Case {
        std::vector<ProbeAnswer> answers;
        std::optional<std::size_t> winner;
        bool settled, settled_all;
        const char* why;
    };
    const Case cases[] = {
        {{}, {}, true, true, "no ports"},
        {{answered(), waiting()}, 0, false, false, "a later port may still answer"},
        {{waiting(), answered()}, 1, true, false, "the last listed answered"},
        {{answered(), closed(), answered()}, 2, true, true, "two cards: the later one"},
        {{answered(), garbled()}, 0, true, true, "a cut answer takes the port out of the running"},
        {{closed(), closed()}, {}, true, true, "nothing could be opened"},
        {{waiting(), closed()}, {}, false, false, "the only open port still waits"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The winner is an index into the list and is provisional until the probe is settled: with
        // an answered port before a waiting one it is already 0, although the later port could
        // still replace it.
        EXPECT_EQ(probe_winner(c.answers), c.winner);
        EXPECT_EQ(probe_settled(c.answers, false), c.settled);
        EXPECT_EQ(probe_settled(c.answers, true), c.settled_all);
    }
}

TEST(ProbeAnswers, AFramedAnswerCountsWhenWholeWithItsSumAndLaterBytesAreIgnored) {
    const Bytes frame{0x8A, 0xC0, 1, 2, 3, 4, 5, 6, 7, 8, 0x80};
    Bytes good = frame;
    // The sum is taken modulo 256 over all eleven bytes, the first included: 0x1EE in total, so
    // the twelfth byte is 0xEE.
    std::uint8_t sum = 0;
    for (auto b : good) sum = static_cast<std::uint8_t>(sum + b);
    good.push_back(sum);
    ProbeAnswer a = waiting();
    // Five bytes, then the other seven: an answer may arrive in pieces, and the pieces must add up
    // in the same ProbeAnswer.
    probe_receive(a, true, std::span(good).first(5));
    EXPECT_FALSE(a.replied) << "half a frame";
    probe_receive(a, true, std::span(good).subspan(5));
    EXPECT_TRUE(probe_answered(a));
    probe_receive(a, true, Bytes{0xFF});
    EXPECT_EQ(a.bytes, good) << "the answer taken stays as it was";

    ProbeAnswer bad = waiting();
    Bytes spoilt = good;
    // Flipping the lowest bit turns the sum 0xEE into 0xEF and leaves the rest of the frame
    // correct, so the refusal can come from the sum alone.
    spoilt.back() ^= 1;
    probe_receive(bad, true, spoilt);
    EXPECT_FALSE(bad.replied) << "a wrong sum is no answer";

    ProbeAnswer flood = waiting();
    // The valid frame arrives behind 200 stray bytes, so it would count only if the receiver
    // searched for a frame start or dropped what had overflowed.
    probe_receive(flood, true, Bytes(200, 0x11));
    probe_receive(flood, true, good);
    EXPECT_FALSE(flood.replied) << "more than the receive buffer never matches";
}

class ParallelProbe : public ::testing::Test, public DeviceFixture {
protected:
    // Silent peers on SILENT0..SILENTn-1, listed after the cards named in before.
    std::string ports(const std::string& before, int silent_count) {
        std::string list = before;
        // Every name gets its own silent peer before it enters the list. With an empty before the
        // result starts with a colon, which a caller has to allow for.
        for (int i = 0; i < silent_count; ++i) {
            const std::string name = "SILENT" + std::to_string(i);
            silent(name);
            list += ":" + name;
        }
        return list;
    }
};

TEST_F(ParallelProbe, TheWindowTakesTheLastListedCardAndEveryPortGetsTheByte) {
    // The two cards differ in generation, so the checks below can tell from the generation as well
    // as from the port name which answer was used.
    card("COM1", 3);
    card("COM2", 5);
    const std::string list = ports("COM1:COM2", 8);
    TForm_MAIN& f = window(list);
    // The setting has to be in place before Function_Detect; without it the ports are tried one
    // after another.
    f.Settings_List.Set_Value("parallel_probe", "1");
    const std::uint64_t start = loop.now_ms();
    f.Function_Detect();
    ASSERT_TRUE(f.Device_Connected);
    EXPECT_EQ(f.detection().Comm1_Port_Name, "COM2");
    EXPECT_EQ(f.Device_Generation, Generation::KDX5);
    // The silent ports after the cards keep the probe waiting one try long, not one each.
    EXPECT_LT(loop.now_ms() - start, 2000u);
    // The first write on each scripted port is compared; a port skipped by the probe would have no
    // write at all and stop the test here.
    for (const auto& peer : scripted) {
        ASSERT_FALSE(peer->writes.empty());
        EXPECT_EQ(peer->writes.front().bytes, Bytes{0x80});
    }
}

TEST_F(ParallelProbe, WithoutTheSettingTheScanStaysOnePortAfterAnother) {
    card("COM1", 3);
    const std::string list = ports("COM1", 3);
    TForm_MAIN& f = window(list);
    // COM1 is listed first and answers, yet the three silent ports listed after it still cost
    // their wait, so the lower bound is 3 times 1000 ms.
    const std::uint64_t start = loop.now_ms();
    f.Function_Detect();
    ASSERT_TRUE(f.Device_Connected);
    EXPECT_EQ(f.detection().Comm1_Port_Name, "COM1");
    EXPECT_GE(loop.now_ms() - start, 3000u) << "three silent ports, one second each";
}

TEST_F(ParallelProbe, ACardListedLastEndsTheWaitAtItsAnswer) {
    card("COM9", 4);
    // The silent ports come before the card, so they are still waiting when COM9 answers. The
    // limit below is less than the one second that a silent port costs in the scan.
    const std::string list = ports("", 4) + ":COM9";
    TForm_MAIN& f = window(list);
    f.Settings_List.Set_Value("parallel_probe", "1");
    const std::uint64_t start = loop.now_ms();
    f.Function_Detect();
    ASSERT_TRUE(f.Device_Connected);
    EXPECT_EQ(f.detection().Comm1_Port_Name, "COM9");
    EXPECT_LT(loop.now_ms() - start, 1000u) << "no port after it could win";
}

TEST_F(ParallelProbe, NoAnswerAnywhereIsNotConnected) {
    // The helper's list starts with a colon when no card precedes it; substr(1) removes it,
    // leaving SILENT0:SILENT1:SILENT2.
    TForm_MAIN& f = window(ports("", 3).substr(1));
    f.Settings_List.Set_Value("parallel_probe", "1");
    f.Function_Detect();
    EXPECT_FALSE(f.Device_Connected);
    // The wait bar must reach its end on a failed detection too, not stop where the probe gave up.
    EXPECT_EQ(f.Form_Wait.ProgressBar_Wait.position, f.Form_Wait.ProgressBar_Wait.max);
}

TEST_F(ParallelProbe, AnsweringPortsNamesEveryCardInListedOrder) {
    card("A", 3);
    card("B", 4);
    card("C", 5);
    // The list becomes A:SILENT0:SILENT1:B:MISSING:C. MISSING has no peer behind it, so a port
    // that cannot be opened and ports that do not answer both have to be passed over without
    // ending the search.
    const std::string list = ports("A", 2) + ":B:MISSING:C";
    TForm_MAIN& f = window(list);
    // This is asked without a detection first and without the parallel_probe setting, and it
    // returns all the cards, where a detection picks a single one.
    EXPECT_EQ(f.Answering_Ports(), (std::vector<std::string>{"A", "B", "C"}));
}

}  // namespace
}  // namespace kadexa
