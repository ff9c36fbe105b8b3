// Terminal boxes and questions; outside programs started without a shell.
#include "cli/cli_dialogs.h"

#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iostream>

#include "cli/cli_output.h"
#include "cli/cli_texts.h"
#include "core/download/shown_text.h"

// Answers the program's dialogs from a terminal and starts outside programs. A preset answer or a
// switched-off terminal settles a question without reading stdin, and where no answer can be had
// the result is No or nullopt, so the caller sees a refusal instead of waiting. The environ
// declared here is handed to started programs, which so inherit this process's environment.
extern char** environ;

namespace kadexa::cli {

std::optional<bool> ask_on_terminal(const std::string& question) {
    if (!isatty(STDIN_FILENO)) return std::nullopt;
    std::fprintf(err(), "%s [y/N] ", question.c_str());
    std::fflush(err());
    std::string answer;
    if (!std::getline(std::cin, answer)) return std::nullopt;
    return answer == "y" || answer == "Y" || answer == "yes";
}

BoxAnswer CliDialogs::message_box(BoxKind kind, const std::string&, const std::string& said,
                                  BoxButtons buttons) {
    if (before_output_) before_output_();
    // A message may carry server text: it must not move the cursor or clear the terminal.
    const std::string text = order::shown_controls(said);
    const char* label = kind == BoxKind::Warning ? tr("warning")
                        : kind == BoxKind::Error ? tr("error")
                                                 : tr("note");
    if (buttons == BoxButtons::YesNo) {
        if (answer_) std::fprintf(err(), "%s %s\n", text.c_str(), *answer_ ? tr("yes") : tr("no"));
        if (!answer_ && !ask_terminal_)
            std::fprintf(err(), tr("%s no (answer with --yes or --no)\n"), text.c_str());
        const std::optional<bool> yes = answer_         ? answer_
                                        : ask_terminal_ ? ask_on_terminal(text)
                                                        : std::nullopt;
        if (yes && !*yes) declined_ = true;
        return yes.value_or(false) ? BoxAnswer::Yes : BoxAnswer::No;
    }
    std::fprintf(err(), "kadexa-cli: %s: %s\n", label, text.c_str());
    return BoxAnswer::Ok;
}

std::optional<std::string> CliDialogs::input_box(const std::string&, const std::string& prompt,
                                                 const std::string&) {
    if (before_output_) before_output_();
    if (!ask_terminal_ || !isatty(STDIN_FILENO)) return std::nullopt;
    std::fprintf(err(), "%s ", prompt.c_str());
    std::fflush(err());
    std::string line;
    if (!std::getline(std::cin, line)) return std::nullopt;
    return line;
}

std::optional<std::string> CliDialogs::password_box(const std::string&, const std::string& prompt) {
    if (!ask_terminal_ || !isatty(STDIN_FILENO)) return std::nullopt;
    termios shown{};
    // Remembers whether the settings could be read; without them there is nothing valid to put
    // back later.
    const bool hidden = tcgetattr(STDIN_FILENO, &shown) == 0;
    if (hidden) {
        termios quiet = shown;
        quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::fprintf(stderr, "%s ", prompt.c_str());
    std::fflush(stderr);
    std::string line;
    const bool read = static_cast<bool>(std::getline(std::cin, line));
    // Restored before either return, also after a failed read, or the terminal would stay without
    // echo once the program ends.
    if (hidden) tcsetattr(STDIN_FILENO, TCSANOW, &shown);
    // The user's Enter was not echoed, so the line is ended here.
    std::fputc('\n', stderr);
    if (!read) return std::nullopt;
    return line;
}

std::optional<OpenFileResult> CliDialogs::open_file(const OpenFileRequest&) {
    return std::nullopt;  // files are named on the command line
}

void CliDialogs::beep() {
    // A port of a station has no terminal of its own to ring.
    if (err() == stderr && isatty(STDERR_FILENO)) std::fputc('\a', stderr);
}

bool CliDialogs::open_url(const std::string& url) {
    if (before_output_) before_output_();
    std::fprintf(err(), tr("kadexa-cli: open %s in a browser\n"), url.c_str());
    return false;
}

int CliDialogs::run_and_wait(const std::string& program, const std::vector<std::string>& args,
                             const std::string& dir) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    // A stop asked meanwhile interrupts the wait, not the program: it is waited for still.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace kadexa::cli
