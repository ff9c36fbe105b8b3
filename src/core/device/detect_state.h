// State of discovery: where the port names come from, the notification window, and the port
// detection found the cartridge on.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/device/device_notifier.h"
#include "core/link/port_advice.h"

namespace kadexa {

class PortSource;
class SerialPort;

// A port the last scan could not use, and why, as the log and the command line say it.
struct BlockedPort {
    std::string port;
    OpenError error = OpenError::Other;
    std::string advice;
};

struct DeviceDetectState {
    PortSource* Port_Source = nullptr;
    std::string Port_Names;  // colon-separated, probed before the system's ports
    bool Only_Named_Ports = false;
    std::string Comm1_Port_Name;              // the port of the identified cartridge
    std::set<std::string> Port_Advice_Shown;  // busy or forbidden ports already explained
    std::vector<std::string> Port_Advice;     // the explanations the last scan gave
    std::vector<BlockedPort> Port_Blocked;    // busy or forbidden ports of the last scan
    bool Port_Watch = false;  // Timer1 looks at the blocked ports until one is freed
    std::function<PortFacts(const std::string&)> Port_Facts;       // the platform's; may be null
    std::function<std::unique_ptr<SerialPort>()> Make_Probe_Port;  // the platform's; may be null
    TWinCallBackOBJ WinCallBackOBJ1;
};

}  // namespace kadexa
