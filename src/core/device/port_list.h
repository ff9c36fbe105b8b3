// The list of serial ports detection probes: the system's real ports (which ones count, and
// in what order) combined with the ports a person or the simulator names.
// Example: combine_port_list({"/dev/ttyUSB0"}, "", "/dev/pts/4") == {"/dev/ttyUSB0", "/dev/pts/4"}
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kadexa {

// One tty device as the system describes it.
struct TtyCandidate {
    std::string devnode;           // "/dev/ttyUSB0"
    bool has_parent = false;       // backed by hardware (virtual consoles and ptys have none)
    bool usb = false;              // somewhere below a USB device
    std::optional<int> uart_type;  // serial core's "type" attribute; 0 is an empty placeholder
    bool console = false;          // the system console
};

// The ports worth probing, in listed order. Detection probes the last listed first, so USB
// ports come last: a cartridge is always on USB.
std::vector<std::string> select_system_ports(std::vector<TtyCandidate> candidates);

// "a:b::c" -> {"a", "b", "c"}.
std::vector<std::string> split_port_names(std::string_view text);

// System ports, then the "ports" setting, then KADEXA_PORTS: named ports are probed before
// the system's. A name listed twice keeps its later place (so it is probed once, early).
std::vector<std::string> combine_port_list(const std::vector<std::string>& system_ports,
                                           std::string_view setting_ports,
                                           std::string_view env_ports);

}  // namespace kadexa
