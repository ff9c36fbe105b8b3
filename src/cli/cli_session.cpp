// The window a command runs on, and what it shows on stderr while it works.
#include "cli/cli_session.h"

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "cli/cli_card.h"
#include "cli/cli_output.h"
#include "cli/cli_texts.h"
#include "cli/interrupt.h"
#include "core/app/fault_codes.h"
#include "core/app/helpers.h"
#include "core/device/detect_state.h"
#include "core/device/port_list.h"
#include "core/download/download_library.h"

namespace kadexa::cli {

namespace {

constexpr int kBarWidth = 30;
constexpr int kLabelWidth = 24;
constexpr int kSliceMs = 50;
constexpr int kWatchMs = 50;
// Below this the rate of the work is not yet known well enough to say how long it takes.
constexpr std::uint64_t kEstimateAfterMs = 2000;

// The phase the window's status line names ("Programming..."), cut to the label's width.
std::string phase_label(const std::string& status) {
    std::string label = status.empty() ? tr("Working") : status;
    while (!label.empty() && (label.back() == '.' || label.back() == ' ' || label.back() == '!'))
        label.pop_back();
    if (label.size() <= static_cast<std::size_t>(kLabelWidth)) return label;
    // Cut at a word's end where one is near, so that the label stays readable.
    const std::size_t space = label.rfind(' ', kLabelWidth);
    return label.substr(
        0, space != std::string::npos && space > kLabelWidth / 2 ? space : kLabelWidth);
}

}  // namespace

std::string time_left(int percent, std::uint64_t elapsed_ms) {
    if (percent <= 0 || percent >= 100 || elapsed_ms < kEstimateAfterMs) return {};
    const std::uint64_t left_s = (elapsed_ms * static_cast<std::uint64_t>(100 - percent) /
                                      static_cast<std::uint64_t>(percent) +
                                  999) /
                                 1000;
    char text[32];
    std::snprintf(text, sizeof text, tr("%llu:%02llu left"),
                  static_cast<unsigned long long>(left_s / 60),
                  static_cast<unsigned long long>(left_s % 60));
    return text;
}

CliSession::CliSession(const Options& options, bool network) : options_(options) {
    Platform p;
    p.clock = &clock_;
    p.loop = &loop_;
    p.dialogs = &dialogs_;
    p.comm = &port_;
    p.make_port = [this] { return std::make_unique<TermiosPort>(loop_); };
    p.env = Process_Env;
    p.set_priority = Process_Set_Priority;
    p.port_facts = system_port_facts;
    if (network) {
        p.http = &http_;
        p.make_http = [] { return std::make_unique<LazyHttpClient>(); };
        interrupt_watch_ = std::thread([this] {
            while (!watch_done_.load()) {
                if (interrupt_signal() != 0) {
                    http_.cancel();
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(kWatchMs));
            }
        });
    }
    if (options.port) {
        p.port_names = *options.port;
        p.only_named_ports = true;
    } else {
        p.ports = &system_ports_;
        if (const char* named = std::getenv("KADEXA_PORTS")) p.port_names = named;
    }
    if (options.station) dialogs_.ask_terminal(false);
    form_ = std::make_unique<TForm_MAIN>(
        BuildSettings{static_cast<std::uint8_t>(options.edition), run_language(options)}, p);
    if (!options.verbose)
        for (const std::string& notice : form_->Start_Notices)
            std::fprintf(err(), "kadexa-cli: %s\n", notice.c_str());
    terminal_ = err() == stderr && isatty(STDERR_FILENO) == 1;
    dialogs_.before_output([this] { close_progress_line(); });
    // A command does one thing: no background polling of the download list.
    form_->Timer_download.set_enabled(false);
    loop_.set_external_events([this] { show(); }, kSliceMs);
}

CliSession::~CliSession() {
    watch_done_.store(true);
    if (interrupt_watch_.joinable()) interrupt_watch_.join();
    end_progress();
    if (options_.station && options_.station->facts) {
        const TForm_MAIN& f = *form_;
        const bool named = !f.Device_SN_Text.empty();
        options_.station->facts({.port = f.detection().Comm1_Port_Name.empty()
                                             ? options_.port.value_or("")
                                             : f.detection().Comm1_Port_Name,
                                 .generation = named ? generation_name(f.Device_Generation) : "",
                                 .serial = f.Device_SN_Text,
                                 .fault = failure_.value_or(last_fault())});
    }
    if (form_->Device_Connected) form_->Device_Leave();
    port_.close();
}

bool CliSession::detect() {
    form_->Function_Detect();
    show();
    // Why a port could not be used matters even without the log: the verbose log has it.
    if (!options_.verbose)
        for (const std::string& advice : form_->detection().Port_Advice)
            std::fprintf(err(), "kadexa-cli: %s\n", advice.c_str());
    // A port named on the command line that is not there is most likely a typing slip.
    if (!form_->Device_Connected && options_.port && !options_.station)
        for (const std::string& port : split_port_names(*options_.port))
            if (system_port_facts(port).kind == PortKind::Missing)
                std::fprintf(err(), tr("kadexa-cli: %s does not exist\n"), port.c_str());
    return form_->Device_Connected;
}

std::string CliSession::last_fault() const {
    // The faults a caller adds after its port went away (an erase given up, a sector not
    // programmed) would hide that the cartridge was unplugged.
    return form_->Comm1_Lost() ? std::string(fault::kPortGone) : form_->Last_Fault;
}

void CliSession::note_failure(const std::string& fault) {
    if (!failure_) failure_ = fault;
}

void CliSession::end_progress() {
    show();  // the bar's last position, then the line ends
    close_progress_line();
}

void CliSession::close_progress_line() {
    if (!progress_line_open_) return;
    std::fputc('\n', err());
    progress_line_open_ = false;
}

// A stop is only noted by the signal handler; the person is told at once that it was heard.
void CliSession::show_stop_asked() {
    const int sig = interrupt_signal();
    if (sig == 0 || stop_shown_ || options_.station) return;
    stop_shown_ = true;
    close_progress_line();
    std::fprintf(err(),
                 tr("kadexa-cli: %s: stopping at the next safe point (a sector or an install under "
                    "way is finished first); a second one ends at once\n"),
                 sig == SIGINT ? "Ctrl-C" : "SIGTERM");
    std::fflush(err());
}

void CliSession::show_progress_of(const ProgressBar& bar) {
    end_progress();
    progress_bar_ = &bar;
    progress_shown_ = -1;
}

void CliSession::show() {
    if (options_.verbose) {
        const auto& lines = form_->Memo1.lines;
        if (memo_shown_ > lines.size()) memo_shown_ = 0;  // the log was cleared
        for (; memo_shown_ < lines.size(); ++memo_shown_) {
            if (progress_line_open_) {
                std::fputc('\n', err());
                progress_line_open_ = false;
            }
            std::fprintf(err(), "%s\n", lines[memo_shown_].c_str());
        }
    }
    show_stop_asked();
    const ProgressBar& bar = progress_bar_ ? *progress_bar_ : form_->ProgressBar1;
    const int span = bar.max - bar.min;
    if (span <= 0 || bar.position <= bar.min) return;
    const int percent = static_cast<int>(100LL * (bar.position - bar.min) / span);
    if (percent == progress_shown_) return;
    // A bar that goes back has started another part of the work: its time starts anew.
    if (percent < progress_shown_ || progress_shown_ < 0) {
        progress_started_ms_ = clock_.now_ms();
        plain_step_ = -1;
    }
    progress_shown_ = percent;
    if (options_.station) {
        if (options_.station->progress) options_.station->progress(percent);
        return;
    }
    const std::string label = phase_label(form_->StaticText_Status1.caption);
    const std::string left = time_left(percent, clock_.now_ms() - progress_started_ms_);
    const int filled = percent * kBarWidth / 100;
    const std::string drawn = std::string(static_cast<std::size_t>(filled), '#') +
                              std::string(static_cast<std::size_t>(kBarWidth - filled), ' ');
    if (!terminal_) {
        // A log or a pipe gets whole lines, one per tenth or phase, never one drawn over.
        const int step = percent / 10;
        if (step == plain_step_ && label == plain_label_) return;
        plain_step_ = step;
        plain_label_ = label;
        std::fprintf(err(), "%s [%s] %3d%%%s%s\n", label.c_str(), drawn.c_str(), percent,
                     left.empty() ? "" : " ", left.c_str());
        std::fflush(err());
        return;
    }
    progress_line_open_ = true;
    std::fprintf(err(), "\r%-*s [%s] %3d%% %-12s", kLabelWidth, label.c_str(), drawn.c_str(),
                 percent, left.c_str());
    std::fflush(err());
}

}  // namespace kadexa::cli
