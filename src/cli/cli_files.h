// The software-file commands of kadexa-cli (cli_bn.cpp): bn decode, bn encode, srec, bn2.
#pragma once

#include <span>

#include "cli/cli.h"

namespace kadexa::cli {

std::span<const Command> files_commands();

}  // namespace kadexa::cli
