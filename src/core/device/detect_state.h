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

struct DeviceDetectState {
    PortSource* Port_Source = nullptr;
    std::string Port_Names;  // colon-separated, probed before the system's ports
    bool Only_Named_Ports = false;
    std::string Comm1_Port_Name;              // the port of the identified cartridge
    std::set<std::string> Port_Advice_Shown;  // busy or forbidden ports already explained
    std::vector<std::string> Port_Advice;     // the explanations the last scan gave
    std::function<PortFacts(const std::string&)> Port_Facts;       // the platform's; may be null
    std::function<std::unique_ptr<SerialPort>()> Make_Probe_Port;  // the platform's; may be null
    TWinCallBackOBJ WinCallBackOBJ1;
};

}  // namespace kadexa
