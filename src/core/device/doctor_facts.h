// Gathering the port doctor's facts from the running system: udev and sysfs, the device
// nodes, /proc, the group database, the lock folders. Platform-specific (Linux).
// Example: const DoctorFacts facts = gather_doctor_facts(ports, system_ports);
#pragma once

#include <string>
#include <vector>

#include "core/device/doctor_checks.h"

namespace kadexa {

// ports: every port the program would probe; system_ports: those of them the system listed
// (the others were named by the user).
DoctorFacts gather_doctor_facts(const std::vector<std::string>& ports,
                                const std::vector<std::string>& system_ports);

// The facts of one port, as gather_doctor_facts finds them.
DoctorPort gather_port_facts(const std::string& path, bool from_system);

}  // namespace kadexa
