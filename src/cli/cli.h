// kadexa-cli: the options every command shares, the exit codes, and the command set each
// subsystem's file adds its commands to (subcommands of one CLI11 app).
// Example: kadexa-cli detect --port /dev/ttyUSB0 --verbose
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace CLI {
class App;
}

namespace kadexa::cli {

enum Exit : int { kExitOk = 0, kExitFailed = 1, kExitUsage = 2, kExitNoCartridge = 3 };

// A command stopped by SIGINT or SIGTERM exits with 128 plus the signal's number.
inline constexpr int kExitInterruptedBase = 128;

// What a station learns of the card one of its ports ran a command on.
struct CardFacts {
    std::string port, generation, serial;
    std::string fault;  // the fault code the command failed with, else empty
};

// A command running for one port of a station: its progress and its card's facts go to the
// station, and no question is asked on the terminal.
struct StationPort {
    std::function<void(int percent)> progress;
    std::function<void(const CardFacts& facts)> facts;  // once, as the command's window ends
};

struct Options {
    std::optional<std::string> port;  // probe only this port
    int edition = 2;
    std::optional<std::string> language;  // --lang as given; see run_language
    bool verbose = false;                 // operation-log lines on stderr as they appear
    StationPort* station = nullptr;       // null: a command of its own on the terminal
};

// The language a command runs in: --lang, then language= of KDX.ini, then the locale, then
// the build's default.
std::uint8_t run_language(const Options& options);

// What a command does once the command line is parsed; returns an Exit code.
using Run = std::function<int()>;

// The commands of kadexa-cli. A subsystem adds a command with add(), then defines its
// options and arguments on the subcommand it gets back (CLI11 calls); the values they fill
// live in whatever the run captures. The help, the usage messages and the bash completion
// are all read from the app.
class CommandSet {
public:
    explicit CommandSet(CLI::App& app) : app_(app) {}
    CLI::App& app() { return app_; }
    // The shared options, filled in once the command line is parsed.
    Options& options() { return options_; }
    // A command under parent (a command of its own, "bn decode"), or at the top.
    CLI::App& add(CLI::App& parent, const std::string& name, const std::string& summary, Run run);
    CLI::App& add(const std::string& name, const std::string& summary, Run run) {
        return add(app_, name, summary, std::move(run));
    }
    // The run of the deepest command the parsed line chose; nullptr when none was chosen.
    const Run* chosen() const;

private:
    CLI::App& app_;
    Options options_;
    std::vector<std::pair<CLI::App*, Run>> runs_;
};

// The commands of each subsystem.
void add_device_commands(CommandSet& set);     // cli_device.cpp
void add_catalogue_commands(CommandSet& set);  // cli_catalogue.cpp
void add_install_commands(CommandSet& set);    // cli_install.cpp
void add_fs6_commands(CommandSet& set);        // cli_fs6.cpp
void add_order_command(CommandSet& set);       // cli_download.cpp
void add_logo_command(CommandSet& set);        // cli_logo.cpp
void add_download_commands(CommandSet& set);   // cli_downloads.cpp
void add_print_commands(CommandSet& set);      // cli_print.cpp
void add_qc_command(CommandSet& set);          // cli_qc.cpp
void add_bmw_command(CommandSet& set);         // cli_bmw.cpp
void add_recover_command(CommandSet& set);     // cli_recover.cpp
// station: a command of add_port_commands run on several ports at once (cli_station.cpp).
void add_station_command(CommandSet& set, std::function<void(CommandSet&)> add_port_commands);

// Accepted forms of a sector number, for usage messages.
inline constexpr const char* kSectorForms = "a decimal number (16) or hexadecimal with 0x (0x10)";
// A sector number in one of kSectorForms, up to 0xFFFFFFFF; false for anything else.
bool parse_sector(const std::string& text, std::uint32_t& out);

}  // namespace kadexa::cli
