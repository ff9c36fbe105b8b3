// The doctor command of kadexa-cli (cli_doctor.cpp): what stands between the user and the
// cartridge, and the udev rule for the port a cartridge is on.
#pragma once

#include "cli/cli.h"

namespace kadexa::cli {

void add_doctor_commands(CommandSet& set);

}  // namespace kadexa::cli
