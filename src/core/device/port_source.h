// PortSource: where the system's serial ports come from (libudev here; a fixed list in tests).
// Example: UdevPortSource src; for (auto& p : src.system_ports()) ...
#pragma once

#include <string>
#include <vector>

namespace kadexa {

class PortSource {
public:
    virtual ~PortSource() = default;
    // The system's serial ports worth probing, in listed order (probed last first).
    virtual std::vector<std::string> system_ports() = 0;
};

}  // namespace kadexa
