// The traffic-log lines, the busy indicator, the command sequence numbers and the switch of a
// generation-6 cartridge into command mode.
#include "core/link/traffic_log.h"

#include <gtest/gtest.h>

#include "link_fixture.h"

namespace kadexa::test {
namespace {

// Checks formatted log lines and form state against literal expectations. The formatters are
// called directly as plain functions, while the fixture tests drive the form against a scripted
// peer: they set the generation and the transmit buffer, queue the reply before sending, then read
// the memos or the peer's recorded writes. Lines and counters stay on the form between calls
// within a test, so the order of steps matters there.
TEST(TrafficLines, AreFormattedAsTheLogShowsThem) {
    const Bytes b{0x81, 0x0A, 0xF1};
    struct Case {
        std::string line;
        const char* expected;
        const char* why;
    };
    const Case cases[] = {
        {traffic::send_line(1234, b), "< 123481 0A F1 >", "sent: the first byte after the tick"},
        {traffic::frame_line(99, b), "[ 9981 0A F1 ]", "a complete frame"},
        {traffic::batch_line(7, b), "[ Batch_Read--781 0A F1 ]--Read_LEN =3", "a bulk chunk"},
        {traffic::default_line(b), "[Default-- 81 0A F1 ]--Read_LEN =3", "a packet chunk"},
        {traffic::send_line(5, {}), "< 5>", "nothing sent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(c.line, c.expected);
    }
}

class TrafficLog : public LinkFixture {};

TEST_F(TrafficLog, AnExchangeLeavesItsLinesWhenTheFilterIsOff) {
    form->CheckBox_Debug_fillter.checked = false;
    form->Device_Generation = Generation::KDX2;
    set_tx({0x81, 0x70});
    peer.replies.push_back(ScriptedPeer::once({0x81, 0xB0, 0x31}, 4));
    const std::uint64_t start = now();
    ASSERT_TRUE(form->Send_Package(tx.data(), 0, 2000, 1000));
    const std::vector<std::string> expected{
        "",
        "< " + std::to_string(start) + "81 70 F1 >",
        "[ " + std::to_string(start + 4) + "81 B0 31 ]",
    };
    EXPECT_EQ(form->Memo2.lines, expected);

    form->Memo2.clear();
    form->Device_Generation = Generation::KDX3;
    set_tx({0xA3});
    peer.replies.push_back(ScriptedPeer::once({0x5A}));
    ASSERT_TRUE(form->Send_Package_KDX3(tx.data(), 2000, 1000, 0, 1));
    ASSERT_EQ(form->Memo2.lines.size(), 3u);
    EXPECT_EQ(form->Memo2.lines[2], "[Default-- 5A ]--Read_LEN =1");
}

TEST_F(TrafficLog, StaysEmptyWithTheFilterTickedOrTheLogSwitchedOff) {
    struct Case {
        bool filter;
        bool log_on;
        const char* why;
    };
    constexpr Case cases[] = {
        {true, true, "the start state: filter ticked"},
        {false, false, "log switched off, filter off"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        form->CheckBox_Debug_fillter.checked = c.filter;
        form->Debug_Log_On = c.log_on;
        form->Device_Generation = Generation::KDX3;
        set_tx({0xA3});
        peer.replies.push_back(ScriptedPeer::once({0x5A}));
        ASSERT_TRUE(form->Send_Package_KDX3(tx.data(), 2000, 1000, 0, 1));
        EXPECT_TRUE(form->Memo2.lines.empty());
    }
}

TEST_F(TrafficLog, TheBusyIndicatorCountsOneToFiveMarksAndStartsAgain) {
    const char* marks[] = {">>", ">>>", ">>>>", ">>>>>", ">", ">>"};
    busy_at_first_step();
    for (const char* m : marks) {
        form->Advance_Busy_Indicator();
        EXPECT_EQ(form->link().busy_marks(), m);
        EXPECT_EQ(form->StaticText_Status2.caption, "Please wait" + std::string(m));
    }
}

TEST_F(TrafficLog, CommandSequenceNumbersRunFromOneThroughZeroAndOn) {
    EXPECT_EQ(form->Get_Command_Serial_Number(), 1);
    for (int i = 2; i <= 255; ++i) form->Get_Command_Serial_Number();
    EXPECT_EQ(form->link().command_seq_no(), 255u);
    EXPECT_EQ(form->Get_Command_Serial_Number(), 0);
    EXPECT_EQ(form->Get_Command_Serial_Number(), 1);
}

TEST_F(TrafficLog, EnteringCommandModeSendsAAAndSaysSo) {
    form->Device_Generation = Generation::KDX6;
    peer.replies.push_back(ScriptedPeer::once({0x5A}));
    EXPECT_TRUE(form->KDX6_enter_KDX6_CMD_mode());
    // Stops the test before writes[0] could index an empty list. The expected write is the bare
    // byte 0xAA, with no checksum behind it.
    ASSERT_EQ(peer.writes.size(), 1u);
    EXPECT_EQ(peer.writes[0].bytes, (Bytes{0xAA}));
    ASSERT_FALSE(form->Memo1.lines.empty());
    EXPECT_EQ(form->Memo1.lines.front(), "Enter KDX6 CMD mode, send $AA to KDX6 device");
}

}  // namespace
}  // namespace kadexa::test
