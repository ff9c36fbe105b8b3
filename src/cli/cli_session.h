// CliSession: one window for one command: real time, the termios port, the system's port
// list (or the one port given), terminal dialogs; the operation log and a progress bar
// (ProgressBar1 unless told otherwise) shown on stderr while the window works.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "cli/cli.h"
#include "cli/cli_dialogs.h"
#include "cli/cli_texts.h"
#include "core/device/udev_port_source.h"
#include "core/download/download_library.h"
#include "core/link/termios_port.h"
#include "core/window/tform_main.h"

namespace kadexa::cli {

// "1:05 left" for work percent done after elapsed_ms, at the rate so far; empty while too
// little is done or too little time has passed to tell.
std::string time_left(int percent, std::uint64_t elapsed_ms);

class CliSession {
public:
    // network: the order and download servers can be reached, and the window's start-up
    // version check is sent; only the commands that talk to the order server ask for it.
    explicit CliSession(const Options& options, bool network = false);
    ~CliSession();
    CliSession(const CliSession&) = delete;
    CliSession& operator=(const CliSession&) = delete;

    TForm_MAIN& form() { return *form_; }
    // Detection; false when no cartridge is connected afterwards.
    bool detect();
    // The fault code of the last failure (fault::kProgramNoAnswer ...), or empty.
    std::string last_fault() const;
    // The fault the command reports as its failure; later faults (of a read after it) do
    // not replace it in what a station is told.
    void note_failure(const std::string& fault);
    // The answer the window's Yes/No questions get; nullopt asks on the terminal.
    void answer_questions(std::optional<bool> answer) { dialogs_.answer_questions(answer); }
    // " (confirm with --yes)" after "nothing removed" and the like, unless a question was
    // answered no on purpose (--no, or "n" at the terminal).
    const char* confirm_hint() const {
        return dialogs_.declined() ? "" : tr(" (confirm with --yes)");
    }
    // Ends the progress line, if one is shown.
    void end_progress();
    // The bar shown on stderr from now on (ProgressBar1 until told otherwise).
    void show_progress_of(const ProgressBar& bar);

private:
    void show();
    // Ends a bar drawn over itself on the terminal, so that the next text starts a line.
    void close_progress_line();
    void show_stop_asked();

    Options options_;
    RealClock clock_;
    EventLoop loop_{clock_};
    CliDialogs dialogs_;
    TermiosPort port_{loop_};
    UdevPortSource system_ports_;
    LazyHttpClient http_;
    // Ends a request of the window's client at once when Ctrl-C or SIGTERM comes, since a
    // request that waits on a silent server looks at no flag.
    std::atomic<bool> watch_done_{false};
    std::thread interrupt_watch_;
    std::unique_ptr<TForm_MAIN> form_;
    std::size_t memo_shown_ = 0;
    const ProgressBar* progress_bar_ = nullptr;  // null: ProgressBar1
    int progress_shown_ = -1;                    // percent last drawn
    bool progress_line_open_ = false;
    // On a terminal the bar is drawn over itself; elsewhere it is plain lines, one per tenth.
    bool terminal_ = false;
    std::uint64_t progress_started_ms_ = 0;  // when the bar last started from its beginning
    int plain_step_ = -1;                    // the tenth last printed as a plain line
    std::string plain_label_;
    bool stop_shown_ = false;
    std::optional<std::string> failure_;
};

}  // namespace kadexa::cli
