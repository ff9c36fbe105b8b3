// A station port's own window: a customer-edition TForm_MAIN on the calling thread with its own
// clock, loop, port and dialogs, bound to one port; what it shows reported to its PortReport.
// Example: install_on_card({.language = 0}, "/dev/pts/3", {"A.bn"}, report);
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/link/port_advice.h"
#include "core/station/station_run.h"

namespace kadexa::station {

// What every port's window shares with the window that started the station.
struct CardWindowSetup {
    std::uint8_t language = 0;
    std::string program_dir, config_dir;
    std::function<std::optional<std::string>(const char*)> env;
    std::function<PortFacts(const std::string& device)> port_facts;
};

// Detects the card on port, loads files and installs them as BURN does in the customer
// edition (programmed, then read again); the questions of the install are answered Yes, as
// the person who pressed the station's install asked. 0 when every file was installed.
int install_on_card(const CardWindowSetup& setup, const std::string& port,
                    const std::vector<std::string>& files, PortReport& report);

}  // namespace kadexa::station
