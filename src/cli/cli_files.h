// The software-file commands of kadexa-cli (cli_bn.cpp): bn decode, bn encode, srec, bn2;
// and those of the generation-6 card (cli_fs6_files.cpp): read, bn2 install.
#pragma once

#include "cli/cli.h"

namespace kadexa::cli {

void add_files_commands(CommandSet& set);
// The generation-6 file commands (cli_fs6_files.cpp): read, and bn2 install under the bn2
// command add_files_commands made.
void add_fs6_files_commands(CommandSet& set);

}  // namespace kadexa::cli
