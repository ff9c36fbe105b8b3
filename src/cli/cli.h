// kadexa-cli: the options every command shares, the exit codes, and the command tables each
// subsystem's file contributes to the dispatcher.
// Example: kadexa-cli detect --port /dev/ttyUSB0 --verbose
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kadexa::cli {

enum Exit : int { kExitOk = 0, kExitFailed = 1, kExitUsage = 2, kExitNoCartridge = 3 };

// A command stopped by SIGINT or SIGTERM exits with 128 plus the signal's number.
inline constexpr int kExitInterruptedBase = 128;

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

// Options are taken only before a "--", which ends them: a file may be named "--json".
// Removes "--name VALUE" or "--name=VALUE" from args; nullopt when absent. error is set when
// the name is there without a value.
std::optional<std::string> take_option(std::vector<std::string>& args, const std::string& name,
                                       std::string& error);
// Removes "--name" from args; true when it was there.
bool take_flag(std::vector<std::string>& args, const std::string& name);
// Removes the "--" that ended the options, once a command has taken its own.
void end_options(std::vector<std::string>& args);

// Accepted forms of a sector number, for usage messages.
inline constexpr const char* kSectorForms = "a decimal number (16) or hexadecimal with 0x (0x10)";
// A sector number in one of kSectorForms, up to 0xFFFFFFFF; false for anything else.
bool parse_sector(const std::string& text, std::uint32_t& out);

}  // namespace kadexa::cli
