// The doctor command of kadexa-cli (cli_doctor.cpp): what stands between the user and the
// cartridge, and the udev rule for the port a cartridge is on.
#pragma once

#include <span>

#include "cli/cli.h"

namespace kadexa::cli {

std::span<const Command> doctor_commands();

}  // namespace kadexa::cli
