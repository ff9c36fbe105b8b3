// A port that cannot be opened during the scan: a missing one is skipped quietly, a busy or
// forbidden one is explained in Memo1 once, naming the port and the fix.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "core/device/detect_state.h"
#include "core/link/serial_port.h"
#include "support/form_fixture.h"

namespace kadexa::test {
namespace {

// Every open fails with the error given for its name (NotFound for the others).
class RefusingPort final : public SerialPort {
public:
    // Keyed by the exact name used in Port_Names. A name left out is reported as missing, so an
    // empty map makes every port a missing one.
    std::map<std::string, OpenError> errors;
    int opens = 0;

    OpenResult open(const std::string& name, const LineSettings&) override {
        // Counted before the lookup, so attempts on missing ports count as well; the tests use the
        // number to prove that a port was or was not tried.
        ++opens;
        const auto it = errors.find(name);
        return {it == errors.end() ? OpenError::NotFound : it->second, "open: refused"};
    }
    void close() override {}
    // No open succeeds here, so the port never reports itself open and no scan in these tests can
    // end in a connection.
    bool is_open() const override { return false; }
    bool WriteCommData(const std::uint8_t*, std::size_t) override { return false; }
    void set_receiver(Receiver) override {}
};

TEST(PortAdvice, ABusyOrForbiddenPortIsExplainedOnceAndAMissingOneNotAtAll) {
    FormFixture f;
    RefusingPort port;
    port.errors = {{"/dev/ttyKadexaBusy0", OpenError::Busy},
                   {"/dev/ttyKadexaDenied0", OpenError::PermissionDenied}};
    f.comm = &port;
    TForm_MAIN& form = f.make({.Edition = kEditionCustomer});
    // The counts of opens below allow for the scans made by the test itself, so this timer is kept
    // out of the way.
    form.Timer_download.set_enabled(false);
    // Restricts the scan to the names given below; the exact count of nine opens, three names in
    // three scans, depends on it.
    form.detection().Only_Named_Ports = true;
    form.detection().Port_Names =
        "/dev/ttyKadexaBusy0:/dev/ttyKadexaDenied0:/dev/ttyKadexaMissing0";

    for (int scan = 0; scan < 3; ++scan) EXPECT_FALSE(form.Function_Device());
    EXPECT_EQ(port.opens, 9) << "every scan tries every port again";

    // Counts the lines that contain the text, so advice repeated by the second or third scan would
    // show up as 2 or 3 instead of 1.
    const auto lines_naming = [&](const std::string& piece) {
        return std::count_if(form.Memo1.lines.begin(), form.Memo1.lines.end(),
                             [&](const std::string& l) { return l.find(piece) != l.npos; });
    };
    EXPECT_EQ(lines_naming("/dev/ttyKadexaBusy0: it is in use by another program"), 1);
    EXPECT_EQ(lines_naming("/dev/ttyKadexaDenied0: permission denied"), 1);
    // The command appears in one line although two ports were refused: the advice for a busy port
    // does not carry it.
    EXPECT_EQ(lines_naming("usermod"), 1) << "the fix for the forbidden port";
    EXPECT_EQ(lines_naming("/dev/ttyKadexaMissing0"), 0);
}

TEST(PortAdvice, APortAnotherProcessHoldsOrThatIsNoTerminalIsNeverOpened) {
    struct Case {
        // The last value is the holder of the port; an empty one means that nobody has it open.
        PortFacts facts;
        const char* line;
        const char* why;
    };
    const Case cases[] = {
        {{PortKind::Terminal, "root", "dialout", 0660, "minicom (pid 77)"},
         "/dev/ttyKadexa0: it is in use by minicom (pid 77)",
         "held: respected even where the system would let us in"},
        {{PortKind::Regular, "root", "root", 0644, ""},
         "/dev/ttyKadexa0: it is a regular file, not a terminal",
         "a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        FormFixture f;
        RefusingPort port;
        f.comm = &port;
        // The facts reach the form through the world and not through the port. Had the form tried
        // to open it, RefusingPort would have answered NotFound, which is passed over quietly, so
        // the advice can come from the facts alone.
        f.world.ports["/dev/ttyKadexa0"] = c.facts;
        TForm_MAIN& form = f.make({.Edition = kEditionCustomer});
        form.Timer_download.set_enabled(false);
        form.detection().Only_Named_Ports = true;
        form.detection().Port_Names = "/dev/ttyKadexa0";

        EXPECT_FALSE(form.Function_Device());
        EXPECT_EQ(port.opens, 0);
        ASSERT_EQ(form.detection().Port_Advice.size(), 1u);
        // A search and not a comparison, because the advice may go on after the reason with what
        // to do about it.
        EXPECT_NE(form.detection().Port_Advice[0].find(c.line), std::string::npos)
            << form.detection().Port_Advice[0];
        EXPECT_EQ(form.Memo1.lines.back(), form.detection().Port_Advice[0]);
        // The second scan finds the same obstacle but leaves Port_Advice empty: the list holds
        // what the latest scan had to say anew, not all that was ever said.
        EXPECT_FALSE(form.Function_Device());
        EXPECT_TRUE(form.detection().Port_Advice.empty()) << "explained once";
    }
}

// The customer window shows no log: the reason stands in the status area, and the port is
// looked at every second until its holder lets go, then probed without a device notice.
TEST(PortAdvice, AHeldPortIsShownInTheStatusAreaAndProbedAgainOnceItIsFreed) {
    FormFixture f;
    RefusingPort port;
    f.comm = &port;
    f.world.ports["/dev/ttyKadexa0"] = {PortKind::Terminal, "root", "dialout", 0660,
                                        "minicom (pid 77)"};
    TForm_MAIN& form = f.make({.Edition = kEditionCustomer});
    form.Timer_download.set_enabled(false);
    form.detection().Only_Named_Ports = true;
    form.detection().Port_Names = "/dev/ttyKadexa0";

    // Function_Detect is used here, not Function_Device as above, because the status texts and the
    // watching timer are what this test looks at.
    EXPECT_FALSE(form.Function_Detect());
    EXPECT_EQ(form.StaticText_Status1.caption, "Device not EXIST");
    EXPECT_NE(
        form.StaticText_Status2.caption.find("/dev/ttyKadexa0: it is in use by minicom (pid 77)"),
        std::string::npos)
        << form.StaticText_Status2.caption;
    EXPECT_TRUE(form.Timer1.enabled()) << "the held port is watched";

    // Five seconds give the watch several looks at the port. None of them may turn into an open,
    // and the reason must stay on display meanwhile.
    f.loop.pump(5000);
    EXPECT_EQ(port.opens, 0) << "not opened while it is held";
    EXPECT_NE(form.StaticText_Status2.caption.find("minicom"), std::string::npos);

    // Clearing the holder alone keeps the port a terminal with the same owner and mode, so the
    // holder is the one thing that changed between no open and one.
    f.world.ports["/dev/ttyKadexa0"].holder.clear();
    // 1500 ms is enough for one look at a one-second interval and too short to require a second.
    // The open then fails as NotFound, which ends the watch and removes the old reason.
    f.loop.pump(1500);
    EXPECT_EQ(port.opens, 1) << "probed once it was freed";
    EXPECT_FALSE(form.Timer1.enabled()) << "a port that opens nothing is no longer watched";
    EXPECT_EQ(form.StaticText_Status2.caption.find("minicom"), std::string::npos);
}

}  // namespace
}  // namespace kadexa::test
