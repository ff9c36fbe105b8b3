// Platform: the ports and places a TForm_MAIN is given when it is made. Nothing in the core
// opens a port or reads the environment on its own; front-ends and tests fill this in.
#pragma once

#include <string>

namespace kadexa {

class Clock;
class EventLoop;
class Dialogs;
class SerialPort;
class PortSource;
class DeviceNotifier;

struct ScreenSize {
    int width = 1280;
    int height = 1024;
};

struct Platform {
    Clock* clock = nullptr;
    EventLoop* loop = nullptr;
    Dialogs* dialogs = nullptr;
    SerialPort* comm = nullptr;  // `Comm1`; null: no port (nothing can be detected)
    ScreenSize screen;
    std::string program_dir;  // ends with "/"; empty: resolved from the program file
    std::string config_dir;   // per-user key folder; empty: $XDG_CONFIG_HOME/kadexa
    PortSource* ports = nullptr;          // the system's serial ports; null: none
    std::string port_names;               // KADEXA_PORTS as read by the front-end: a:b:c
    bool only_named_ports = false;        // probe port_names alone (a port given by hand)
    DeviceNotifier* notifier = nullptr;   // device-change notices; null: none
};

}  // namespace kadexa
