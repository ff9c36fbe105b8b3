// End-to-end helpers of the device tests: kadexa-sim and kadexa-cli as child processes
// (always killed when a test leaves), and a window on real time over a pty.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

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
#include "core/tform_main.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/test_platform.h"

extern char** environ;

namespace kadexa::e2e {

inline const std::string kSimulator = std::string(KADEXA_BINARY_DIR) + "/src/sim/kadexa-sim";
inline const std::string kCli = std::string(KADEXA_BINARY_DIR) + "/src/cli/kadexa-cli";

using Clock = std::chrono::steady_clock;

// A child process with its standard output and error on pipes.
class Child {
public:
    Child(const std::string& program, const std::vector<std::string>& args,
          const std::vector<std::string>& extra_env = {}) {
        int out[2], err[2];
        if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        std::vector<std::string> all{program};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env_strings;
        for (char** e = environ; *e; ++e) env_strings.emplace_back(*e);
        env_strings.insert(env_strings.end(), extra_env.begin(), extra_env.end());
        std::vector<char*> envp;
        for (auto& e : env_strings) envp.push_back(e.data());
        envp.push_back(nullptr);
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        close(err[1]);
        out_ = out[0];
        err_ = err[0];
    }
    ~Child() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(out_);
        close(err_);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return pid_ > 0; }
    const std::string& out() const { return out_text_; }
    const std::string& err() const { return err_text_; }

    // Reads output until a line is complete on stdout or timeout_ms pass; that line.
    std::string first_line(int timeout_ms) {
        const auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
        while (Clock::now() < end && out_text_.find('\n') == std::string::npos)
            if (!read_some(50)) break;
        return out_text_.substr(0, out_text_.find('\n'));
    }
    // Waits for the exit (reading its output meanwhile); the exit code, or -1 after
    // timeout_ms (the process is then killed).
    int wait(int timeout_ms) {
        const auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
        while (pid_ > 0 && Clock::now() < end) {
            read_some(20);
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                while (read_some(0)) {
                }
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
        }
        return -1;
    }
    int stop(int timeout_ms) {
        if (pid_ > 0) kill(pid_, SIGTERM);
        return wait(timeout_ms);
    }

private:
    // One look at both pipes; false when neither had anything to give.
    bool read_some(int timeout_ms) {
        pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
        if (poll(fds, 2, timeout_ms) <= 0) return false;
        bool got = false;
        char buffer[4096];
        for (int i = 0; i < 2; ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                (i == 0 ? out_text_ : err_text_).append(buffer, static_cast<std::size_t>(n));
                got = true;
            }
        }
        return got;
    }

    pid_t pid_ = -1;
    int out_ = -1, err_ = -1;
    std::string out_text_, err_text_;
};

// A simulated cartridge on a pty, reachable through a stable link in its own folder.
class SimCard {
public:
    explicit SimCard(std::vector<std::string> args) {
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
    int unplug() { return sim_->stop(3000); }
    std::string dir() const { return dir_.path(); }

private:
    test::TempDir dir_;
    std::string link_, pty_;
    std::unique_ptr<Child> sim_;
};

struct CliResult {
    int rc;
    std::string out, err;
};

inline CliResult run_cli(const std::vector<std::string>& args,
                         const std::vector<std::string>& env = {}, int timeout_ms = 120000) {
    Child cli(kCli, args, env);
    const int rc = cli.wait(timeout_ms);
    return {rc, cli.out(), cli.err()};
}

// A window on real time whose Comm1 is the termios port; ports named as KADEXA_PORTS would,
// and device notices from the udev adapter watching those paths.
class RealWindow {
public:
    explicit RealWindow(const std::string& ports, BuildSettings build = {}) {
        notifier_ = std::make_unique<UdevNotifier>(loop, split_port_names(ports), 100);
        Platform p = world_.make(clock, loop, dialogs, &port, data_.path(), config_.path());
        p.port_facts = system_port_facts;  // the real paths the simulators made
        p.port_names = ports;
        p.only_named_ports = true;
        p.notifier = notifier_.get();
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
