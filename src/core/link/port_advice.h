// What the system says about a port's path, and the one-time help text for a port that cannot
// be used: busy, forbidden or not a terminal at all. The advice is a pure function of facts.
// Example: port_open_advice("/dev/ttyUSB0", OpenError::PermissionDenied, facts)
#pragma once

#include <string>

#include "core/link/serial_port.h"

namespace kadexa {

enum class PortKind { Unknown, Missing, Terminal, Regular, Directory, Fifo, Other };

struct PortFacts {
    PortKind kind = PortKind::Unknown;  // Unknown: the path could not be looked at
    std::string owner, group;           // names, or numbers when the system has none
    unsigned mode = 0;                  // permission bits, valid unless kind is Unknown
    std::string holder;  // "name (pid N)" of another process holding it open; empty: none seen
};

// The group a person joins to use serial ports: "dialout", or the device's own group unless
// that is root and joining it would give read and write.
bool is_serial_port_group(const PortFacts& facts);

// True when the path is known to be something other than a terminal device.
bool is_known_non_terminal(const PortFacts& facts);

// The one-time operation-log line for a port that could not be used; empty for a missing port
// and for failures that are not the user's to fix.
std::string port_open_advice(const std::string& device, OpenError error, const PortFacts& facts);

}  // namespace kadexa
