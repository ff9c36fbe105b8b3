// UdevPortSource: the system's serial ports, from libudev's tty subsystem.
// Platform-specific (Linux: libudev, sysfs attributes).
#pragma once

#include "core/device/port_source.h"

namespace kadexa {

class UdevPortSource final : public PortSource {
public:
    // Empty when udev cannot be reached (a container without /run/udev still lists sysfs).
    std::vector<std::string> system_ports() override;
};

}  // namespace kadexa
