// State of discovery: where the port names come from, the notification window, and the port
// detection found the cartridge on.
#pragma once

#include <set>
#include <string>

#include "core/device/device_notifier.h"

namespace kadexa {

class PortSource;

struct DeviceDetectState {
    PortSource* Port_Source = nullptr;
    std::string Port_Names;  // colon-separated, probed before the system's ports
    bool Only_Named_Ports = false;
    std::string Comm1_Port_Name;              // the port of the identified cartridge
    std::set<std::string> Port_Advice_Shown;  // busy or forbidden ports already explained
    TWinCallBackOBJ WinCallBackOBJ1;
};

}  // namespace kadexa
