// The platform of a window on real time in the link benchmarks: the real clock and loop,
// dialogs that refuse, its port and folder, and, where a benchmark serves them, its own ports.
#pragma once

#include <string>

#include "core/link/termios_port.h"
#include "core/window/platform.h"

namespace kadexa::bench {

// A window with comm as its port and dir for its program's and settings' files.
inline Platform real_time_platform(Clock& clock, EventLoop& loop, Dialogs& dialogs,
                                   SerialPort& comm, const std::string& dir) {
    Platform p;
    p.clock = &clock;
    p.loop = &loop;
    p.dialogs = &dialogs;
    p.comm = &comm;
    p.program_dir = dir;
    p.config_dir = dir;
    return p;
}

// The window probes the ports named (a:b:c) and no other, with what the system says of them.
inline void only_ports(Platform& p, const std::string& names) {
    p.port_names = names;
    p.only_named_ports = true;
    p.port_facts = system_port_facts;
}

}  // namespace kadexa::bench
