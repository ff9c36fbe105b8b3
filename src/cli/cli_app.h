// kadexa-cli's command line: the shared options of the CLI11 app, the help and the usage
// lines written from the app, and one run of a command line (parse, usage errors, dispatch).
// Example: return run_command_line(args, [](CommandSet& set) { add_device_commands(set); });
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "cli/cli.h"

namespace kadexa::cli {

// --port, --edition, --lang, --verbose, --help and --completion on the app, filling
// set.options() as they are parsed.
void add_common_options(CommandSet& set);

// A command's arguments and options as the help shows them: "START STOP FILE [--raw]"; a
// command with commands of its own lists them: "decode FILE.bn OUT.bin [--json] | encode ...".
std::string usage_of(CLI::App& command);

// The help: every command with its usage and summary, the shared options, the exit codes.
void print_help(std::FILE* out, CLI::App& app);

// The name in names nearest to word by a few typing slips ("lst" -> "list"), or empty when
// none is near enough to suggest.
std::string closest_name(const std::string& word, const std::vector<std::string>& names);

// args: what follows the program's name. add_commands fills the command set; the chosen
// command runs and its Exit code is returned; usage errors give kExitUsage.
int run_command_line(std::vector<std::string> args,
                     const std::function<void(CommandSet&)>& add_commands);

}  // namespace kadexa::cli
