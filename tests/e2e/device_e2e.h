// End-to-end helpers of the device tests: kadexa-sim and kadexa-cli as child processes
// (always killed when a test leaves), and a window on real time over a pty.
#pragma once

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "core/device/port_list.h"
#include "core/device/udev_notifier.h"
#include "core/link/termios_port.h"
#include "core/window/tform_main.h"
#include "support/child_process.h"
#include "support/gen6_card.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/test_platform.h"

namespace kadexa::e2e {

inline const std::string kSimulator = std::string(KADEXA_BINARY_DIR) + "/src/sim/kadexa-sim";
inline const std::string kCli = std::string(KADEXA_BINARY_DIR) + "/src/cli/kadexa-cli";

using Clock = std::chrono::steady_clock;

using Child = test::ChildProcess;

// A simulated cartridge on a pty, reachable through a stable link in its own folder. A
// generation-VI card without an image file of its own starts with a formatted file system.
class SimCard {
public:
    explicit SimCard(std::vector<std::string> args) {
        if (arg_after(args, "--gen") == "6" && arg_after(args, "--image").empty()) {
            const std::string units = arg_after(args, "--units");
            const std::string image = dir_.path() + "formatted.img";
            test::write_gen6_image(
                image, test::formatted_gen6_tables(units.empty() ? 32768 : std::stoul(units)));
            args.insert(args.end(), {"--image", image});
        }
        link_ = dir_.path() + "card";
        args.insert(args.end(), {"--link", link_});
        sim_ = std::make_unique<Child>(kSimulator, args);
        pty_ = sim_->first_line(5000);
    }
    bool ready() const { return pty_.rfind("/dev/", 0) == 0; }
    const std::string& link() const { return link_; }
    const std::string& pty() const { return pty_; }
    Child& process() { return *sim_; }
    // Stops the simulator as a person pulling the cable would: its pty and link go away.
    int unplug() { return sim_->stop(SIGTERM, 3000); }
    std::string dir() const { return dir_.path(); }

private:
    static std::string arg_after(const std::vector<std::string>& args, const std::string& name) {
        const auto it = std::find(args.begin(), args.end(), name);
        return it != args.end() && it + 1 != args.end() ? *(it + 1) : std::string();
    }

    test::TempDir dir_;
    std::string link_, pty_;
    std::unique_ptr<Child> sim_;
};

struct CliResult {
    int rc;
    std::string out, err;
};

// The data folder kadexa-cli keeps its files in during one test (each test runs in a process
// of its own): a recovery record a cut job leaves there refuses no other test's card.
inline const std::string& test_data_folder() {
    static const test::TempDir folder;
    return folder.path();
}

// env: further variables; without a KADEXA_HOME of its own the run gets the test's data folder.
inline CliResult run_cli(const std::vector<std::string>& args,
                         const std::vector<std::string>& env = {}, int timeout_ms = 120000,
                         const std::string& cwd = {}) {
    std::vector<std::string> all = env;
    if (std::none_of(env.begin(), env.end(),
                     [](const std::string& e) { return e.rfind("KADEXA_HOME=", 0) == 0; }))
        all.push_back("KADEXA_HOME=" + test_data_folder());
    Child cli(kCli, args, {.extra_env = all, .cwd = cwd});
    const int rc = cli.wait(timeout_ms);
    return {rc, cli.out(), cli.err()};
}

// kadexa-cli given a port that does not exist, for the usage mistakes it refuses before the
// card: a refusal that reached detection would exit 3 rather than 2.
inline CliResult run_cli_on_no_card(std::vector<std::string> args) {
    args.insert(args.end(), {"--port", "/nonexistent/card"});
    return run_cli(args, {}, 20000);
}

// A window on real time whose Comm1 is the termios port; ports named as KADEXA_PORTS would,
// and device notices from the udev adapter watching those paths.
class RealWindow {
public:
    // http: the window's network client; null: no network.
    explicit RealWindow(const std::string& ports, BuildSettings build = {},
                        HttpClient* http = nullptr) {
        notifier_ = std::make_unique<UdevNotifier>(loop, split_port_names(ports), 100);
        Platform p = world_.make(clock, loop, dialogs, &port, data_.path(), config_.path());
        p.port_facts = system_port_facts;  // the real paths the simulators made
        p.port_names = ports;
        p.only_named_ports = true;
        // Further ports, for probing several at once (the station tab's search).
        p.make_port = [this] { return std::make_unique<TermiosPort>(loop); };
        p.notifier = notifier_.get();
        p.http = http;
        form = std::make_unique<TForm_MAIN>(build, p);
        form->CheckBox_Debug_fillter.checked = false;
    }
    ~RealWindow() {
        form.reset();
        port.close();
    }
    // Runs the loop until done() or timeout_ms.
    bool pump_until(const std::function<bool()>& done, int timeout_ms) {
        return loop.pump_until(done, loop.now_ms() + static_cast<std::uint64_t>(timeout_ms));
    }

    RealClock clock;
    EventLoop loop{clock};
    test::ScriptedDialogs dialogs;
    TermiosPort port{loop};
    std::unique_ptr<TForm_MAIN> form;

private:
    test::TempDir data_, config_;
    test::TestPlatform world_;
    std::unique_ptr<UdevNotifier> notifier_;
};

// The card each kadexa-sim generation is, as detection names it.
struct Generation {
    int sim;
    const char* name;
    const char* capacity;
};
inline void PrintTo(const Generation& g, std::ostream* os) {
    *os << g.name;
}
inline constexpr Generation kGenerations[] = {
    {1, "Kadexa I", "Capacity: 8 MB (128 sectors of 64 KB)"},
    {2, "Kadexa II", "Capacity: 8 MB (128 sectors of 64 KB)"},
    {3, "Kadexa III", "Capacity: 64 MB (1024 sectors of 64 KB)"},
    {4, "Kadexa IV", "Capacity: 937 MB (14999 sectors of 64 KB)"},
    {5, "Kadexa V", "Capacity: 498 MB (7968 sectors of 64 KB)"},
    {6, "Kadexa VI", "Capacity: 2048 MB (32768 sectors of 64 KB)"},
};

}  // namespace kadexa::e2e
