// Platform: the ports and places a TForm_MAIN is given when it is made. Nothing in the core
// opens a port or reads the environment on its own; front-ends and tests fill this in.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/link/port_advice.h"

namespace kadexa {

class Clock;
class EventLoop;
class Dialogs;
class SerialPort;
class PortSource;
class DeviceNotifier;
class HttpClient;

struct ScreenSize {
    int width = 1280;
    int height = 1024;
};

struct Platform {
    Clock* clock = nullptr;
    EventLoop* loop = nullptr;
    Dialogs* dialogs = nullptr;
    SerialPort* comm = nullptr;  // `Comm1`; null: no port (nothing can be detected)
    // A further port of comm's kind on the same loop, for probing several ports at once; the
    // caller owns it. Null: ports are probed one after another only.
    std::function<std::unique_ptr<SerialPort>()> make_port;
    ScreenSize screen;
    std::string program_dir;             // ends with "/"; empty: resolved from the program file
    std::string config_dir;              // per-user key folder; empty: $XDG_CONFIG_HOME/kadexa
    std::string shared_dir;              // installed files; empty: ../share/kadexa/ of the program
    PortSource* ports = nullptr;         // the system's serial ports; null: none
    std::string port_names;              // KADEXA_PORTS as read by the front-end: a:b:c
    bool only_named_ports = false;       // probe port_names alone (a port given by hand)
    DeviceNotifier* notifier = nullptr;  // device-change notices; null: none
    HttpClient* http = nullptr;          // `IdHTTP1`, the main thread's client; null: no network
    // A fresh client for a download thread, which owns it; null: downloads cannot start.
    std::function<std::unique_ptr<HttpClient>()> make_http;
    // An environment variable's value, or nullopt when unset; null: an empty environment.
    std::function<std::optional<std::string>(const char* name)> env;
    // Sets the process's scheduling priority to a nice value; null: left as it is.
    std::function<void(int nice)> set_priority;
    // What the system says about a port's path, another holder included; null: nothing known
    // (and no holder is looked for). A probe of several ports at once asks from several
    // threads at the same time.
    std::function<PortFacts(const std::string& device)> port_facts;
};

}  // namespace kadexa
