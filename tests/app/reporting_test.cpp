// Status lines, traffic-log switches, progress bars and the detection scheduler.
#include <gtest/gtest.h>

#include "core/app/fault_codes.h"
#include "support/form_fixture.h"

namespace kadexa {
namespace {

// Calls the main window's handlers directly and reads the outcome from its public fields: memo
// lines, button captions, bar positions, status labels and Timer1. Each test builds its own
// fixture and form, so no state passes between tests. The Detection tests turn on a few shared
// flags: Timer1 decides when a detection may run, Operation_Busy and Closing hold it back, and
// Detect_Done shows that one ran. Pumping the loop lets an armed tick fire on time, while a direct
// Timer1Timer call plays a tick at once.
TEST(Reporting, TrafficLogFollowsTheSwitchAndTheFilter) {
    struct Case {
        bool log_on, filter;
        const char* tag;
        bool added;
        const char* why;
    };
    // The tag decides what the filter does, so rows one and three differ in the filter alone. The
    // last two rows show that the switch wins: with the log off, even an untagged line is dropped.
    constexpr Case cases[] = {
        {true, true, "KDX3_Return_Value", false, "ticked filter drops tagged traffic"},
        {true, true, "", true, "ticked filter keeps untagged lines"},
        {true, false, "KDX3_Return_Value", true, "unticked shows all traffic"},
        {false, false, "", false, "log off adds nothing"},
        {false, true, "", false, "log off adds nothing whatever the filter"},
    };
    test::FormFixture f;
    auto& form = f.make({.Edition = 0});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // The form is shared by the cases, so the memo is emptied first and the count afterwards
        // can be compared with 0 or 1.
        form.Memo2.clear();
        form.Debug_Log_On = c.log_on;
        form.CheckBox_Debug_fillter.checked = c.filter;
        form.Memo2_Lines_Add(c.tag, "line");
        EXPECT_EQ(form.Memo2.lines.size(), c.added ? 1u : 0u);
    }
}

TEST(Reporting, SwitchButtonTogglesTheTrafficLog) {
    test::FormFixture f;
    auto& form = f.make({.Edition = 0});
    // The log starts switched on, so the first click turns it off. The caption names what the next
    // click will do, not the present state.
    form.Button_Debug_Window_SwitchClick();
    EXPECT_FALSE(form.Debug_Log_On);
    EXPECT_FALSE(form.Memo2.enabled);
    EXPECT_EQ(form.Button_Debug_Window_Switch.caption, "Switch On");
    form.Button_Debug_Window_SwitchClick();
    EXPECT_TRUE(form.Debug_Log_On);
    EXPECT_EQ(form.Button_Debug_Window_Switch.caption, "Switch Off");
    // Written straight into the memo, past the switch and the filter, so there is surely a line to
    // clear.
    form.Memo2.add("x");
    form.Button_Debug_ClearClick();
    EXPECT_TRUE(form.Memo2.lines.empty());
}

TEST(Reporting, ProgressBarsMoveTogether) {
    test::FormFixture f;
    auto& form = f.make({.Edition = 0});
    // One third comes out as 33, the fraction dropped.
    form.UI_Program_ProgressBar_Status(1, 3);
    for (const ProgressBar* b : {&form.ProgressBar1, &form.ProgressBar_PROG, &form.ProgressBar2,
                                 &form.ProgressBar6, &form.ProgressBar_BMW_DATA})
        EXPECT_EQ(b->position, 33);
    // The product 59999 * 60000 is 3,599,940,000, above the signed 32-bit limit of 2,147,483,647,
    // so scaling the position needs wider arithmetic.
    form.ProgressBar1.max = 60000;
    form.UI_Program_ProgressBar_Status(59999, 60000);
    EXPECT_EQ(form.ProgressBar1.position, 59999) << "no overflow on a large card";
}

TEST(Reporting, DeviceStatusAndFaultLines) {
    test::FormFixture f;
    auto& form = f.make({.Edition = 0});
    form.UI_Device_status(form.Message_Cache[25], kBlue);
    EXPECT_EQ(form.StaticText_Device_1.caption, "Device EXIST");
    EXPECT_EQ(form.StaticText_CUST_Device_1.font_colour, kBlue);
    EXPECT_EQ(form.StaticText_Status1.caption, "Device EXIST");
    EXPECT_EQ(form.StaticText_Status1.font_colour, kBlue) << "the phase line keeps its blue";
    form.Report_Fault("0032");
    EXPECT_EQ(form.StaticText_Status2.caption, "Fault code:0032");
    EXPECT_EQ(form.Memo1.lines.back(), "Fault code:0032");
}

TEST(Reporting, LastFaultFollowsEveryFaultLineOfTheLog) {
    test::FormFixture f;
    auto& form = f.make({.Edition = 0});
    EXPECT_EQ(form.Last_Fault, "") << "no fault yet";
    form.Report_Fault(fault::kProgramNoAnswer);
    EXPECT_EQ(form.Last_Fault, "0032");
    // A marker text: Report_Fault writes this label too, and the marker shows that Log_Fault does
    // not.
    form.StaticText_Status2.caption = "kept";
    form.Log_Fault(fault::kEraseTooFast);
    EXPECT_EQ(form.Last_Fault, "0090");
    EXPECT_EQ(form.Memo1.lines.back(), "Fault code:0090");
    EXPECT_EQ(form.StaticText_Status2.caption, "kept") << "a logged fault leaves the detail line";
}

TEST(Detection, FirstDetectionIsArmedOneSecondAfterShow) {
    test::FormFixture f;
    auto& form = f.make({.Edition = 2});
    form.FormShow();
    EXPECT_EQ(form.StaticText_Status1.caption, "Detecting...");
    EXPECT_TRUE(form.Timer1.enabled());
    EXPECT_EQ(form.Timer1.interval(), 1000);
    f.loop.pump(1000);
    EXPECT_TRUE(form.Detect_Done) << "the tick ran a detection";
    EXPECT_FALSE(form.Timer1.enabled()) << "the next one waits for a device notice";
}

TEST(Detection, DeferredNoticeWaitsWhileAnOperationIsBusy) {
    test::FormFixture f;
    auto& form = f.make({.Edition = 2});
    form.Device_Change_Deferred = true;
    form.Operation_Busy = true;
    form.Detect_Done = false;
    form.Timer1Timer();
    EXPECT_FALSE(form.Detect_Done) << "no detection while busy";
    EXPECT_TRUE(form.Timer1.enabled()) << "the notice is kept: looked at again next tick";
    EXPECT_TRUE(form.Device_Change_Deferred);

    form.Operation_Busy = false;
    form.Timer1Timer();  // the first tick after the operation
    EXPECT_FALSE(form.Detect_Done) << "this tick only re-arms";
    EXPECT_TRUE(form.Timer1.enabled());
    EXPECT_EQ(form.Timer1.interval(), 1000);
    EXPECT_FALSE(form.Device_Change_Deferred);
    f.loop.pump(1000);
    EXPECT_TRUE(form.Detect_Done);
}

TEST(Detection, TimersDoNothingWhileClosing) {
    test::FormFixture f;
    auto& form = f.make({.Edition = 2});
    form.FormShow();
    form.FormClose();
    EXPECT_TRUE(form.Closing);
    EXPECT_FALSE(form.Timer1.enabled());
    EXPECT_FALSE(form.Timer_download.enabled());
    // Stands for a tick that arrives after the close, when stopping the timer no longer helps and
    // the handler itself must hold back.
    form.Detect_Done = false;
    form.Timer1Timer();
    EXPECT_FALSE(form.Detect_Done);
}

}  // namespace
}  // namespace kadexa
