// ChildProcess: a program of this build run as a child, standard output and error on pipes,
// standard input on /dev/null or a given path; killed when the test leaves without stopping it.
// Example: ChildProcess sim(kSimulator, {"--gen", "3"}); auto pty = sim.first_line(5000);
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace kadexa::test {

struct ChildOptions {
    std::vector<std::string> extra_env;  // NAME=value added to the test's environment
    std::string cwd;                     // working directory; empty keeps the test's
};

class ChildProcess {
public:
    ChildProcess(const std::string& program, const std::vector<std::string>& args,
                 const ChildOptions& options = {}, const std::string& stdin_path = "/dev/null");
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    // Everything written so far (what is waiting in the pipes is read first).
    const std::string& out();
    const std::string& err();
    // Reads until stdout holds a whole line or timeout_ms pass; that line, or empty.
    std::string first_line(int timeout_ms);
    // Forgets what err() held, so that wait_for_err looks only at what comes next.
    void clear_err() { err_text_.clear(); }
    // Reads until err() contains text or timeout_ms pass; whether it does.
    bool wait_for_err(const std::string& text, int timeout_ms);
    // Waits for the exit, reading the output meanwhile; the exit code, or -1 after timeout_ms
    // or when a signal ended it.
    int wait(int timeout_ms);
    void send(int signal);
    // send(signal), then wait(timeout_ms).
    int stop(int signal, int timeout_ms);

private:
    // One look at both pipes; false when neither had anything to give.
    bool read_some(int timeout_ms);

    pid_t pid_ = -1;
    int out_ = -1, err_ = -1;
    std::string out_text_, err_text_;
};

}  // namespace kadexa::test
