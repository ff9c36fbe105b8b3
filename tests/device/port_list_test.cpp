// Which system ports are probed, and in what order next to the ports named by hand.
#include "core/device/port_list.h"

#include <gtest/gtest.h>

namespace kadexa {
namespace {

using Names = std::vector<std::string>;

// Builds a candidate with defaults for the common case. An empty type means that no UART type is
// known, as for the USB ports here, which differs from type 0.
TtyCandidate tty(std::string node, bool parent, bool usb = false,
                 std::optional<int> type = std::nullopt, bool console = false) {
    return TtyCandidate{std::move(node), parent, usb, type, console};
}

TEST(SelectSystemPorts, KeepsRealPortsWithUsbListedLastSoTheyAreProbedFirst) {
    const Names got = select_system_ports({
        tty("/dev/ttyUSB1", true, true),
        tty("/dev/tty0", false),  // virtual console: no parent
        tty("/dev/ttyS10", true, false, 4),
        tty("/dev/ttyS2", true, false, 4),
        tty("/dev/ttyS3", true, false, 0),        // placeholder UART of unknown type
        tty("/dev/ttyS0", true, false, 4, true),  // carries the system console
        tty("/dev/ttyACM0", true, true),
        tty("/dev/ttyUSB0", true, true),
        tty("", true),
    });
    // Numbers are compared by value: ttyS2 comes before ttyS10, where plain text order would turn
    // them round. The USB ports follow in the same kind of order, and the candidate with an empty
    // node is dropped.
    EXPECT_EQ(got,
              (Names{"/dev/ttyS2", "/dev/ttyS10", "/dev/ttyACM0", "/dev/ttyUSB0", "/dev/ttyUSB1"}));
}

TEST(SplitPortNames, IgnoresEmptyFields) {
    struct Case {
        const char* text;
        Names want;
        const char* why;
    };
    const Case cases[] = {
        {"", {}, "nothing named"},
        {"/dev/pts/3", {"/dev/pts/3"}, "one port"},
        {"a:b", {"a", "b"}, "two ports in order"},
        {"::a::b:", {"a", "b"}, "stray separators"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(split_port_names(c.text), c.want);
    }
}

TEST(CombinePortList, NamedPortsComeLastAndAreProbedBeforeTheSystems) {
    // The order is system ports, then the single named port, then the colon list.
    EXPECT_EQ(combine_port_list({"/dev/ttyS2", "/dev/ttyUSB0"}, "/dev/ttyX", "a:b"),
              (Names{"/dev/ttyS2", "/dev/ttyUSB0", "/dev/ttyX", "a", "b"}));
}

TEST(CombinePortList, APortNamedTwiceIsProbedOnceAtItsLaterPlace) {
    // Joined, the names are ttyUSB0, ttyS2, ttyUSB0, b, b. Keeping the last copy of each leaves
    // ttyS2, ttyUSB0, b, so naming a system port by hand moves it towards the end, where the scan
    // starts.
    EXPECT_EQ(combine_port_list({"/dev/ttyUSB0", "/dev/ttyS2"}, "", "/dev/ttyUSB0:b:b"),
              (Names{"/dev/ttyS2", "/dev/ttyUSB0", "b"}));
}

}  // namespace
}  // namespace kadexa
