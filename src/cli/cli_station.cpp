// The station command of kadexa-cli: one card command run on several ports at once, each port
// with a window of its own on a thread of its own (the station run the window's tab uses too), a
// progress line per port on stderr and a summary table (or JSON) on stdout. A failure on one port
// never stops the others.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "cli/cli.h"
#include "cli/cli_app.h"
#include "cli/cli_output.h"
#include "cli/cli_session.h"
#include "cli/cli_texts.h"
#include "cli/interrupt.h"
#include "core/device/port_list.h"
#include "core/station/station_run.h"

namespace kadexa::cli {

namespace {

using Json = nlohmann::ordered_json;

// The commands a station runs: those that read or change one card and write no file.
constexpr const char* kPortCommands[] = {"detect", "info", "list", "install", "verify", "remove"};

// CLI11 fills ports, all and json while the station command is parsed. run_station reads them
// afterwards from the same shared object.
struct StationArgs {
    std::string ports;
    bool all = false;
    bool json = false;
    // Set once the subcommand exists. Its remaining() holds the words after the station's own
    // options, which become the command line of each port.
    CLI::App* self = nullptr;
};

// A memory stream a port's command writes to; its text once closed.
class Capture {
public:
    // The stream keeps the addresses of data_ and size_ and writes the buffer's place and length
    // there on a flush or close, so the two are current only after one of these.
    Capture() : file_(open_memstream(&data_, &size_)) {}
    ~Capture() {
        // The close must come first: it flushes into the buffer and settles its final address,
        // after which the buffer belongs to this object and is freed here.
        close();
        std::free(data_);
    }
    // A copy would free the same buffer twice, and the open stream would go on updating the
    // members of the first object.
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    // If no memory stream could be opened, output goes uncaptured to stderr and text() returns an
    // empty string. The same fallback applies once the stream is closed.
    std::FILE* file() { return file_ ? file_ : stderr; }
    // Ends the capture. A second call returns the same text, since the buffer lives until the
    // destructor. The stored length is used, so a zero byte does not cut the text short.
    std::string text() {
        close();
        return data_ ? std::string(data_, size_) : std::string();
    }

private:
    void close() {
        if (file_) std::fclose(file_);
        file_ = nullptr;
    }
    char* data_ = nullptr;
    std::size_t size_ = 0;
    // Declared after data_ and size_ because members are initialised in order of declaration:
    // opened earlier, the stream's results could be overwritten by their null and zero.
    std::FILE* file_;
};

// One port's command: its own parsed command line, window and output; what it reports goes
// to the station's run.
struct PortRun {
    std::string port;
    std::unique_ptr<CLI::App> app = std::make_unique<CLI::App>("", "kadexa-cli");
    std::unique_ptr<CommandSet> set = std::make_unique<CommandSet>(*app);
    const Run* run = nullptr;
    StationPort hooks;
    Capture out, err;
};

// The result as the JSON names it.
const char* result_text(int exit) {
    if (exit == kExitOk) return "ok";
    if (exit == kExitNoCartridge) return "no cartridge";
    if (exit == kExitUsage) return "usage";
    if (exit >= kExitInterruptedBase) return "interrupted";
    return "failed";
}

// Parses the port's command line as kadexa-cli would, on top of the shared options given to
// the station; the reason when it is not a station command.
std::string parse_port_command(PortRun& r, const std::vector<std::string>& words,
                               const Options& base,
                               const std::function<void(CommandSet&)>& add_port_commands) {
    CLI::App& app = *r.app;
    app.fallthrough();
    app.require_subcommand(1, 1);
    add_common_options(*r.set);
    add_port_commands(*r.set);
    r.set->options() = base;
    std::vector<std::string> args(words.rbegin(), words.rend());
    try {
        app.parse(args);
    } catch (const CLI::ParseError& e) {
        return e.what();
    }
    if (!app.remaining().empty())
        return text_of(tr("unexpected argument %s"), app.remaining().front().c_str());
    if (r.set->options().port) return tr("a station takes its ports from --ports or --all");
    r.run = r.set->chosen();
    const std::string name = words.front();
    if (r.run == nullptr || std::find(std::begin(kPortCommands), std::end(kPortCommands), name) ==
                                std::end(kPortCommands))
        return text_of(tr("a station runs detect, info, list, install, verify or remove, not %s"),
                       name.c_str());
    r.set->options().port = r.port;
    r.set->options().station = &r.hooks;
    return {};
}

// The ports that answer a probe of every candidate port at once.
std::vector<std::string> answering_ports(const Options& options) {
    // The probe works on a copy with no station hooks. Its session ends on return, before the
    // ports' threads start.
    Options probe = options;
    probe.station = nullptr;
    CliSession session(probe);
    return session.form().Answering_Ports();
}

// The port's command on the port's thread, its window's progress and card told to report.
int run_port(PortRun& r, station::PortReport& report) {
    r.hooks.progress = [&report](int percent) { report.progress(percent); };
    r.hooks.facts = [&report](const CardFacts& facts) {
        report.card(facts.generation, facts.serial);
        if (!facts.fault.empty()) report.fault(facts.fault);
    };
    const OutputTo to(r.out.file(), r.err.file());
    int exit = kExitFailed;
    try {
        exit = (*r.run)();
    } catch (const std::exception& e) {
        std::fprintf(err(), tr("kadexa-cli: unexpected error: %s\n"), e.what());
    }
    std::fflush(r.out.file());
    std::fflush(r.err.file());
    return exit;
}

bool ended(const station::PortStatus& s) {
    return s.state == station::PortState::Done || s.state == station::PortState::Failed;
}

// The percentage is clamped first, so the -1 of a port that has not reported gives an empty bar.
// 50 gives 15 marks, and 33 gives 990 / 100 = 9.
std::string bar(int percent) {
    constexpr int kWidth = 30;
    const int filled = std::clamp(percent, 0, 100) * kWidth / 100;
    return "[" + std::string(static_cast<std::size_t>(filled), '#') +
           std::string(static_cast<std::size_t>(kWidth - filled), ' ') + "]";
}

// The progress lines on stderr: redrawn in place on a terminal, else a line per port each
// time it passes a quarter or ends.
class ProgressLines {
public:
    explicit ProgressLines(std::size_t ports)
        : terminal_(isatty(STDERR_FILENO) != 0), shown_(ports, -2) {}

    void draw(const std::vector<station::PortStatus>& ports) {
        if (terminal_) {
            if (drawn_) std::fprintf(stderr, "\033[%zuA", ports.size());
            for (const auto& p : ports)
                std::fprintf(stderr, "\r\033[K%s %s %3d%% %s\n", p.port.c_str(),
                             bar(p.percent).c_str(), std::max(p.percent, 0),
                             ended(p) ? "done" : "");
            drawn_ = true;
        } else {
            for (std::size_t i = 0; i < ports.size(); ++i) {
                const station::PortStatus& p = ports[i];
                const int step = ended(p) ? 5 : std::max(p.percent, 0) / 25;
                if (step == shown_[i]) continue;
                shown_[i] = step;
                if (ended(p))
                    std::fprintf(stderr, tr("%s: done\n"), p.port.c_str());
                else
                    std::fprintf(stderr, "%s: %d%%\n", p.port.c_str(), step * 25);
            }
        }
        std::fflush(stderr);
    }

private:
    bool terminal_;
    bool drawn_ = false;
    std::vector<int> shown_;
};

std::string seconds_text(std::int64_t ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", static_cast<double>(ms) / 1000.0);
    return text;
}

void print_table(const std::vector<station::PortStatus>& runs) {
    const std::string heads[] = {tr("Port"),   tr("Generation"), tr("Serial"),
                                 tr("Result"), tr("Fault"),      tr("Time")};
    std::vector<std::vector<std::string>> rows;
    for (const auto& r : runs)
        rows.push_back({r.port, r.generation.empty() ? "-" : r.generation,
                        r.serial.empty() ? "-" : r.serial, tr(result_text(r.exit)),
                        r.exit == kExitOk || r.fault.empty() ? "-" : r.fault,
                        seconds_text(r.time_ms)});
    std::size_t widths[6];
    for (std::size_t c = 0; c < 6; ++c) {
        widths[c] = text_width(heads[c]);
        for (const auto& row : rows) widths[c] = std::max(widths[c], text_width(row[c]));
    }
    const auto line = [&](const auto& cells) {
        std::string text;
        for (std::size_t c = 0; c < 6; ++c) {
            const std::string cell = cells[c];
            text += cell + (c + 1 < 6 ? std::string(widths[c] - text_width(cell) + 2, ' ') : "");
        }
        std::printf("%s\n", text.c_str());
    };
    line(heads);
    for (const auto& row : rows) line(row);
}

void print_json(const std::vector<std::unique_ptr<PortRun>>& runs,
                const std::vector<station::PortStatus>& status, const StationArgs& a) {
    Json ports = Json::array();
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const station::PortStatus& r = status[i];
        const std::string text = runs[i]->out.text();
        Json output = Json::parse(text, nullptr, false);
        if (output.is_discarded()) output = text;
        ports.push_back({{"port", r.port},
                         {"generation", r.generation},
                         {"serial", r.serial},
                         {"result", result_text(r.exit)},
                         {"exit_code", r.exit},
                         {"fault", r.exit == kExitOk ? "" : r.fault},
                         {"time_ms", r.time_ms},
                         {"output", output}});
    }
    const Json j = {{"command", a.self->remaining().front()}, {"ports", ports}};
    std::printf("%s\n", j.dump(2, ' ', false, Json::error_handler_t::replace).c_str());
}

int station_exit(const std::vector<station::PortStatus>& runs) {
    if (interrupt_signal() != 0) return interrupted_exit();
    for (const auto& r : runs)
        if (r.exit != kExitOk) return kExitFailed;
    return kExitOk;
}

int run_station(const Options& options, const StationArgs& a,
                const std::function<void(CommandSet&)>& add_port_commands) {
    if (a.all == !a.ports.empty()) {
        std::fprintf(stderr, tr("kadexa-cli: station takes --ports A:B:... or --all\n"));
        return kExitUsage;
    }
    if (options.port) {
        std::fprintf(stderr, tr("kadexa-cli: a station takes its ports from --ports or --all\n"));
        return kExitUsage;
    }
    const std::vector<std::string> words = a.self->remaining();
    if (words.empty()) {
        std::fprintf(stderr, tr("kadexa-cli: station: no command for the ports\n"));
        return kExitUsage;
    }
    // The command line is checked once, before any port is probed.
    {
        PortRun check;
        check.port = "-";
        if (const std::string why = parse_port_command(check, words, options, add_port_commands);
            !why.empty()) {
            std::fprintf(stderr, tr("kadexa-cli: station: %s\n"), why.c_str());
            return kExitUsage;
        }
    }
    if (!a.all) {
        std::vector<std::string> named = split_port_names(a.ports);
        if (named.empty()) {
            // ":::" names no port at all: a mistake on the command line, not an empty bus.
            std::fprintf(stderr, tr("kadexa-cli: station: --ports %s names no port\n"),
                         a.ports.c_str());
            return kExitUsage;
        }
        std::sort(named.begin(), named.end());
        if (const auto twice = std::adjacent_find(named.begin(), named.end());
            twice != named.end()) {
            // Two windows on one port would only fight over it.
            std::fprintf(stderr, tr("kadexa-cli: station: %s is listed twice\n"), twice->c_str());
            return kExitUsage;
        }
    }
    const std::vector<std::string> ports =
        a.all ? answering_ports(options) : split_port_names(a.ports);
    if (ports.empty()) {
        std::fprintf(stderr, tr("kadexa-cli: no cartridge found\n"));
        return kExitNoCartridge;
    }
    if (interrupt_signal() != 0) return interrupted_exit();

    std::vector<std::unique_ptr<PortRun>> runs;
    for (const std::string& port : ports) {
        auto r = std::make_unique<PortRun>();
        r->port = port;
        parse_port_command(*r, words, options, add_port_commands);
        runs.push_back(std::move(r));
    }
    // The ports are distinct, so a port names its command.
    station::StationRun work(ports, [&runs](const std::string& port, station::PortReport& report) {
        const auto r = std::find_if(runs.begin(), runs.end(),
                                    [&port](const auto& run) { return run->port == port; });
        return run_port(**r, report);
    });
    ProgressLines lines(runs.size());
    while (!work.done()) {
        lines.draw(work.statuses());
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    work.wait();
    const std::vector<station::PortStatus> status = work.statuses();
    lines.draw(status);

    for (const auto& r : runs) {
        const std::string said = r->err.text();
        std::size_t at = 0;
        while (at < said.size()) {
            const std::size_t end = std::min(said.find('\n', at), said.size());
            std::fprintf(stderr, "%s: %s\n", r->port.c_str(), said.substr(at, end - at).c_str());
            at = end + 1;
        }
    }
    if (a.json) {
        print_json(runs, status, a);
    } else {
        for (const auto& r : runs) {
            const std::string text = r->out.text();
            if (!text.empty()) std::printf("== %s ==\n%s", r->port.c_str(), text.c_str());
        }
        print_table(status);
    }
    return station_exit(status);
}

}  // namespace

void add_station_command(CommandSet& set, std::function<void(CommandSet&)> add_port_commands) {
    const Options& options = set.options();
    // Shared with the callback, which keeps the option targets alive after this function returns.
    // The options are held by reference, so the set must outlive the callback.
    auto args = std::make_shared<StationArgs>();
    CLI::App& s = set.add(
        "station",
        "station [--ports PORTS | --all] [--json] COMMAND ARGS...: run the card command (detect, "
        "info, list, install FILE..., verify, remove ...) on every port at once, one window "
        "each, then print a table of the ports: generation, serial, result, fault code, time",
        [&options, args, add_port_commands] {
            return run_station(options, *args, add_port_commands);
        });
    args->self = &s;
    s.add_option("--ports", args->ports, "the ports, A:B:...")->type_name("PORTS");
    s.add_flag("--all", args->all, "every port that answers a probe of all ports at once");
    s.add_flag("--json", args->json, "print the table as JSON");
    // What follows the station's own options is the command line each port runs.
    s.prefix_command();
    // Otherwise an option unknown to the station could be taken by the main app instead of being
    // left for the port's command.
    s.fallthrough(false);
}

}  // namespace kadexa::cli
