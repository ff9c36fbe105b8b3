// PtyWindow: a simulated cartridge served on a pty in real time, and the window that talks
// to it through the termios port with every write counted; what the link benchmarks share.
// Example: PtyWindow w(config, kEditionCustomer); if (w.detected()) w.form().Function_...;
#pragma once

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "bench_dir.h"
#include "core/app/refusing_dialogs.h"
#include "core/link/termios_port.h"
#include "core/window/tform_main.h"
#include "link_floor.h"
#include "real_time_platform.h"
#include "sim/cartridge.h"
#include "sim/pty_server.h"

namespace kadexa::bench {

class PtyWindow {
public:
    // prepare fills the card's flash before it is served.
    template <class Prepare>
    PtyWindow(const sim::Config& config, int edition, Prepare prepare)
        : config_(config), card_(config), server_(card_, [](const std::string&) {}) {
        prepare(card_);
        std::string error;
        pty_ = server_.open(error);
        if (pty_.empty() || ::pipe(stop_) != 0) return;
        serving_ = std::thread([this] { server_.run(stop_[0], [] {}); });
        dir_ = bench_dir();
        Platform p = real_time_platform(clock_, loop_, dialogs_, port_, dir_);
        only_ports(p, pty_);
        form_ = std::make_unique<TForm_MAIN>(
            BuildSettings{.Edition = static_cast<std::uint8_t>(edition)}, p);
        form_->Timer_download.set_enabled(false);
        detected_ = form_->Function_Detect() && form_->Device_Connected;
    }
    PtyWindow(const sim::Config& config, int edition)
        : PtyWindow(config, edition, [](sim::Cartridge&) {}) {}
    ~PtyWindow() {
        form_.reset();
        if (serving_.joinable()) {
            ::close(stop_[1]);
            serving_.join();
            ::close(stop_[0]);
        }
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    PtyWindow(const PtyWindow&) = delete;
    PtyWindow& operator=(const PtyWindow&) = delete;

    bool served() const { return serving_.joinable(); }
    bool detected() const { return detected_; }
    TForm_MAIN& form() { return *form_; }
    CountingPort& port() { return port_; }
    // The open line, for a replay without the window while its loop is not pumped.
    int fd() const { return termios_.fd(); }
    const sim::Config& config() const { return config_; }
    const std::string& dir() const { return dir_; }
    // The last line of the window's log, to say why a run failed.
    std::string last_line() const {
        return form_ && !form_->Memo1.lines.empty() ? form_->Memo1.lines.back() : "";
    }

private:
    sim::Config config_;
    sim::Cartridge card_;
    sim::PtyServer server_;
    std::string pty_;
    int stop_[2] = {-1, -1};
    std::thread serving_;
    std::string dir_;
    RealClock clock_;
    EventLoop loop_{clock_};
    RefusingDialogs dialogs_;
    TermiosPort termios_{loop_};
    CountingPort port_{termios_, config_.generation};
    std::unique_ptr<TForm_MAIN> form_;
    bool detected_ = false;
};

}  // namespace kadexa::bench
