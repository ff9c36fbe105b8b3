// Child processes of the end-to-end tests.
#include "support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

// Starts a program with posix_spawn and gathers its output through two pipes. The reading and
// waiting methods all go through read_some(), which appends what is ready to out_text_ and
// err_text_; there is no reader thread, so the pipes are emptied only during those calls. pid_ is
// positive only while a child is running or not yet reaped, and signalling, waiting and the
// destructor depend on that.
extern char** environ;

namespace kadexa::test {

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point after(int ms) {
    return Clock::now() + std::chrono::milliseconds(ms);
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const ChildOptions& options, const std::string& stdin_path) {
    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0) return;
    if (pipe2(err, O_CLOEXEC) != 0) {
        close(out[0]);
        close(out[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawn_file_actions_addopen(&actions, 0, stdin_path.c_str(), O_RDWR, 0);
    if (!options.cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.cwd.c_str());
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_strings;
    for (char** e = environ; *e; ++e) env_strings.emplace_back(*e);
    env_strings.insert(env_strings.end(), options.extra_env.begin(), options.extra_env.end());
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

ChildProcess::~ChildProcess() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
    if (err_ >= 0) close(err_);
}

const std::string& ChildProcess::out() {
    while (read_some(0)) {
    }
    return out_text_;
}

const std::string& ChildProcess::err() {
    while (read_some(0)) {
    }
    return err_text_;
}

std::string ChildProcess::first_line(int timeout_ms) {
    const auto end = after(timeout_ms);
    while (Clock::now() < end && out_text_.find('\n') == std::string::npos) read_some(50);
    const auto newline = out_text_.find('\n');
    return newline == std::string::npos ? std::string() : out_text_.substr(0, newline);
}

bool ChildProcess::wait_for_err(const std::string& text, int timeout_ms) {
    const auto end = after(timeout_ms);
    while (Clock::now() < end && err_text_.find(text) == std::string::npos) read_some(20);
    return err_text_.find(text) != std::string::npos;
}

int ChildProcess::wait(int timeout_ms) {
    const auto end = after(timeout_ms);
    while (pid_ > 0 && Clock::now() < end) {
        // Reading between the exit checks keeps a child with much output from blocking on a full
        // pipe and never exiting.
        read_some(20);
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            // After reaping, the system may reuse the process number, so it is forgotten before
            // send() or the destructor could signal a stranger. Output left in the pipes is then
            // collected.
            pid_ = -1;
            while (read_some(0)) {
            }
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
    }
    return -1;
}

void ChildProcess::send(int signal) {
    if (pid_ > 0) kill(pid_, signal);
}

int ChildProcess::stop(int signal, int timeout_ms) {
    send(signal);
    return wait(timeout_ms);
}

bool ChildProcess::read_some(int timeout_ms) {
    if (out_ < 0) return false;
    pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
    if (poll(fds, 2, timeout_ms) <= 0) return false;
    bool got = false;
    char buffer[4096];
    for (int i = 0; i < 2; ++i) {
        // A hangup can arrive with bytes still buffered, so it is read too. At the end read()
        // gives 0 and got stays false, which ends the draining loops.
        if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
        const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
        if (n > 0) {
            (i == 0 ? out_text_ : err_text_).append(buffer, static_cast<std::size_t>(n));
            got = true;
        }
    }
    return got;
}

}  // namespace kadexa::test
