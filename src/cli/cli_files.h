// The software-file commands of kadexa-cli (cli_bn.cpp): bn decode, bn encode, srec, bn2.
#pragma once

#include "cli/cli.h"

namespace kadexa::cli {

void add_files_commands(CommandSet& set);

}  // namespace kadexa::cli
