// kadexa-cli: the options every command shares, the exit codes, and the command tables each
// subsystem's file contributes to the dispatcher.
// Example: kadexa-cli detect --port /dev/ttyUSB0 --verbose
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kadexa::cli {

enum Exit : int { kExitOk = 0, kExitFailed = 1, kExitUsage = 2, kExitNoCartridge = 3 };

struct Options {
    std::optional<std::string> port;  // probe only this port
    int edition = 2;
    int language = 0;
    bool verbose = false;  // operation-log lines on stderr as they appear
};

struct Command {
    const char* name;
    const char* usage;    // the arguments after the name
    const char* summary;  // one line for the help text
    // args: what follows the command name, common options removed. Returns an Exit code.
    int (*run)(const Options& options, std::vector<std::string>& args);
};

// The commands of the device subsystem (cli_device.cpp).
std::span<const Command> device_commands();

// Removes "--name VALUE" or "--name=VALUE" from args; nullopt when absent. error is set when
// the name is there without a value.
std::optional<std::string> take_option(std::vector<std::string>& args, const std::string& name,
                                       std::string& error);
// Removes "--name" from args; true when it was there.
bool take_flag(std::vector<std::string>& args, const std::string& name);

}  // namespace kadexa::cli
