// The window each station port runs its install in.
#include "core/station/card_window.h"

#include <memory>

#include "core/app/clock.h"
#include "core/app/dialogs.h"
#include "core/app/event_loop.h"
#include "core/app/fault_codes.h"
#include "core/app/message_ids.h"
#include "core/app/refusing_dialogs.h"
#include "core/files/load_chosen.h"
#include "core/link/termios_port.h"
#include "core/window/tform_main.h"

namespace kadexa::station {

namespace {

// Runs one unattended install on the calling thread. install_on_card builds the clock, loop,
// dialogs and port that a form needs, and install drives the form through detecting, loading and
// programming, giving up at the first step that fails. Meanwhile Shown, called from the loop,
// compares the form's status line and bar with what it last told and reports only differences.
constexpr int kSliceMs = 50;
constexpr int kNoCartridge = 3, kFailed = 1;

// The window's bar and status line, told to the station when they change.
class Shown {
public:
    Shown(const TForm_MAIN& f, PortReport& report) : f_(f), report_(report) {}
    void update() {
        if (f_.StaticText_Status1.caption != phase_) {
            phase_ = f_.StaticText_Status1.caption;
            report_.phase(phase_);
        }
        const ProgressBar& bar = f_.ProgressBar1;
        const int span = bar.max - bar.min;
        // A bar at its minimum or without a range counts as no progress, -1, which also avoids a
        // division by zero. With min 0, max 200 and position 50 the result is 25; 100LL keeps the
        // product from overflowing int.
        const int percent = span > 0 && bar.position > bar.min
                                ? static_cast<int>(100LL * (bar.position - bar.min) / span)
                                : -1;
        if (percent != percent_) {
            percent_ = percent;
            report_.progress(percent);
        }
    }

private:
    const TForm_MAIN& f_;
    PortReport& report_;
    std::string phase_;
    int percent_ = -1;
};

// A lost port outranks whatever fault the form recorded last.
std::string fault_of(const TForm_MAIN& f) {
    return f.Comm1_Lost() ? std::string(fault::kPortGone) : f.Last_Fault;
}

int install(TForm_MAIN& f, const std::vector<std::string>& files, PortReport& report) {
    f.Function_Detect();
    if (!f.Device_Connected) {
        report.fault(fault_of(f));
        return kNoCartridge;
    }
    report.card(generation_name(f.Device_Generation), f.Device_SN_Text);
    // Cleared so that the check after loading sees only a fault raised since detection.
    f.Last_Fault.clear();
    files::Load_Outside_Files(f, files);
    if (!f.Last_Fault.empty() || f.ShowItems_IN.empty()) {
        report.fault(fault_of(f));
        return kFailed;
    }
    const std::size_t wanted = f.ShowItems_IN.size();
    // Emptied so that a success text left from earlier cannot pass for this install's result.
    f.StaticText_Status1.caption.clear();
    f.Button_InstallClick();
    bool all_placed = wanted > 0;
    for (std::size_t k = 0; k < wanted; ++k) all_placed = all_placed && f.Install_Placed(k);
    // Success needs both the closing message and every wanted item placed; one alone counts as
    // failure.
    if (f.StaticText_Status1.caption != f.Message_Cache[msg::kProgramOk] || !all_placed) {
        report.fault(fault_of(f));
        return kFailed;
    }
    return 0;
}

}  // namespace

int install_on_card(const CardWindowSetup& setup, const std::string& port,
                    const std::vector<std::string>& files, PortReport& report) {
    RealClock clock;
    EventLoop loop(clock);
    // Nobody sits at a port's window: pressing Install was the consent to its questions.
    UnattendedDialogs dialogs{BoxAnswer::Yes};
    TermiosPort comm(loop);
    Platform p;
    p.clock = &clock;
    p.loop = &loop;
    p.dialogs = &dialogs;
    p.comm = &comm;
    p.program_dir = setup.program_dir;
    p.config_dir = setup.config_dir;
    p.env = setup.env;
    p.port_facts = setup.port_facts;
    p.port_names = port;
    p.only_named_ports = true;
    int rc = kFailed;
    {
        // The form has a scope of its own, so it is gone before the port is closed and before the
        // loop and clock it uses.
        TForm_MAIN f({.Edition = kEditionCustomer, .Language = setup.language}, p);
        // A station port does one install: no background polling of the download list.
        f.Timer_download.set_enabled(false);
        Shown shown(f, report);
        loop.set_external_events([&shown] { shown.update(); }, kSliceMs);
        rc = install(f, files, report);
        shown.update();
        // The loop outlives shown, so the callback that refers to it is taken out first.
        loop.set_external_events(nullptr, 0);
        if (f.Device_Connected) f.Device_Leave();
    }
    comm.close();
    return rc;
}

}  // namespace kadexa::station
