// Port order and device notices on real ptys: the last listed port is probed first, and
// stopping the simulator is noticed and resets the window.
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>

#include <fstream>
#include <regex>
#include <set>

#include "core/device/detect_state.h"
#include "core/device/udev_port_source.h"
#include "device_e2e.h"

namespace kadexa::e2e {
namespace {

// A pty nobody answers on: a serial port without a cartridge.
class SilentPort {
public:
    // The slave end stays open as long as the object lives, so the master sees no hang-up when the
    // host closes the port. If openpty fails, name_ stays empty, which a test can check.
    SilentPort() {
        char name[256] = {};
        if (openpty(&master_, &slave_, name, nullptr, nullptr) == 0) name_ = name;
    }
    ~SilentPort() {
        close(slave_);
        close(master_);
    }
    const std::string& name() const { return name_; }
    // Bytes the host wrote so far.
    std::string received() {
        std::string got;
        pollfd p{master_, POLLIN, 0};
        char buffer[256];
        // The zero timeout takes only what is already queued and never waits. Reading consumes the
        // bytes, so a second call returns only later ones.
        while (poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
            const ssize_t n = read(master_, buffer, sizeof buffer);
            if (n <= 0) break;
            got.append(buffer, static_cast<std::size_t>(n));
        }
        return got;
    }

private:
    int master_ = -1, slave_ = -1;
    std::string name_;
};

// Generation code after a completed detection: generation VI ends in its command mode (5).
kadexa::Generation detected_code(const Generation& g) {
    // Codes count from 0: simulator generation 3 gives code 2. The enum needs its kadexa:: prefix
    // because plain Generation is the e2e struct here.
    return g.sim == 6 ? kadexa::Generation::KDX6 : static_cast<kadexa::Generation>(g.sim - 1);
}

class DevicePortsEach : public ::testing::TestWithParam<Generation> {};

TEST_P(DevicePortsEach, LastListedIsProbedFirstAndTheSecondTryIdentifies) {
    const Generation& g = GetParam();
    SimCard card({"--gen", std::to_string(g.sim)});
    ASSERT_TRUE(card.ready()) << card.process().err();
    SilentPort empty;
    ASSERT_FALSE(empty.name().empty());

    RealWindow w(card.link() + ":" + empty.name());
    const auto start = w.loop.now_ms();
    ASSERT_TRUE(w.form->Function_Detect()) << w.form->StaticText_Status2.caption;
    EXPECT_GE(w.loop.now_ms() - start, 1000u) << "the silent port was waited for first";
    // Exactly one byte, 0x80: the silent port got a single probe and no retry.
    EXPECT_EQ(empty.received(), std::string(1, '\x80'));
    EXPECT_EQ(w.form->detection().Comm1_Port_Name, card.link());
    EXPECT_EQ(w.form->Device_Generation, detected_code(g));
}

TEST_P(DevicePortsEach, UnplugThenANoticeDisconnectsAndResetsTheControls) {
    const Generation& g = GetParam();
    SimCard card({"--gen", std::to_string(g.sim)});
    ASSERT_TRUE(card.ready()) << card.process().err();
    RealWindow w(card.link());
    TForm_MAIN& f = *w.form;
    ASSERT_TRUE(f.Function_Detect());
    // Checked before the unplug so that the disabled button below proves a change.
    ASSERT_TRUE(f.Button_LoadFile.enabled);

    EXPECT_EQ(card.unplug(), 0);
    // The path watch sees the link go, the notice arms Timer1, the presence check fails.
    EXPECT_TRUE(w.pump_until([&] { return !f.Device_Connected && f.Detect_Done; }, 5000));
    EXPECT_EQ(f.StaticText_Status1.caption, "Device not EXIST");
    EXPECT_FALSE(f.Button_LoadFile.enabled);
    EXPECT_FALSE(f.Button_Erase.enabled);
    EXPECT_FALSE(f.UpDown_ReadStartAddr.enabled);
    EXPECT_TRUE(f.Panel_STEP1.visible);
    EXPECT_FALSE(w.port.is_open());
    // The reset turns off card controls, but the window itself must still take input.
    EXPECT_TRUE(f.Main_Window.enabled);
}

// GoogleTest allows only letters, digits and underscores in these names, so the number is used:
// "Kadexa I" has a space.
INSTANTIATE_TEST_SUITE_P(EveryGeneration, DevicePortsEach, ::testing::ValuesIn(kGenerations),
                         [](const auto& info) { return "Gen" + std::to_string(info.param.sim); });

TEST(DevicePorts, CliProbesTheNamedPortsBeforeTheSystemsOnes) {
    SimCard card({"--gen", "5"});
    ASSERT_TRUE(card.ready()) << card.process().err();
    SilentPort empty;
    // No --port is given, so the card must be found through KADEXA_PORTS, where the silent port
    // again stands last.
    const CliResult r =
        run_cli({"detect"}, {"KADEXA_PORTS=" + card.link() + ":" + empty.name()}, 60000);
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_NE(r.out.find("Port: " + card.link()), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Generation: Kadexa V"), std::string::npos) << r.out;
}

TEST(DevicePorts, SystemListHoldsNoVirtualConsoleNorTheSystemConsole) {
    std::set<std::string> consoles;
    std::ifstream active("/sys/class/tty/console/active");
    // The kernel lists bare names separated by spaces, hence the added /dev/. If the file cannot
    // be read, the set stays empty and the console check below passes for any port.
    for (std::string name; active >> name;) consoles.insert("/dev/" + name);
    for (const std::string& p : UdevPortSource().system_ports()) {
        SCOPED_TRACE(p);
        // regex_match needs the whole path to fit: /dev/tty and /dev/tty1 are refused, /dev/ttyS0
        // and /dev/ttyUSB0 are not.
        EXPECT_FALSE(std::regex_match(p, std::regex("/dev/tty[0-9]*"))) << "a virtual console";
        EXPECT_EQ(consoles.count(p), 0u);
        EXPECT_NE(p, "/dev/ptmx");
    }
}

}  // namespace
}  // namespace kadexa::e2e
