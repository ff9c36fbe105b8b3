// The station tab: the cards found, the files chosen, and the installs on all or the selected
// rows, each port's window on its own thread; the rows change only on the window's loop, from
// the copies the threads post.
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "core/device/detect_state.h"
#include "core/station/card_window.h"
#include "core/station/station_texts.h"
#include "core/window/tform_main.h"

namespace kadexa {

namespace {

using station::PortState;
using station::PortStatus;
using station::StationText;

// Lets the user find ports, choose files and install on several ports at once. Both install
// buttons lead to start_run, which resets the chosen rows, marks the window busy and creates the
// StationRun. A port's thread only posts copies of its status to Station_Inbox; take_copy stores
// each in Station_Ports, redraws the row and, when the last port ends, drops the run.
// Station_Ports and the items of ListView_Station run in parallel, index for index.
constexpr const char* kStationFilter =
    "Korvelin binary |*.bn|Korvelin binary2 |*.bn2|Motorala S-Record |*.hx|Binary |*.bin";

std::string text(const TForm_MAIN& f, StationText t) {
    return station::station_text(t, f.Language);
}

std::string state_text(const TForm_MAIN& f, const PortStatus& s) {
    switch (s.state) {
        case PortState::Waiting:
            return text(f, StationText::kWaiting);
        case PortState::Working:
            return text(f, StationText::kWorking) +
                   (s.percent >= 0 ? " " + std::to_string(s.percent) + "%" : std::string());
        case PortState::Done:
            return text(f, StationText::kDone);
        case PortState::Failed:
            return text(f, StationText::kFailed);
    }
    return {};
}

// time_ms is filled in only when the job ends, so a waiting or working port shows no time. 1234 ms
// gives "1.2 s".
std::string time_text(const PortStatus& s) {
    if (s.state == PortState::Waiting) return {};
    char t[32];
    std::snprintf(t, sizeof t, "%.1f s", static_cast<double>(s.time_ms) / 1000.0);
    return s.state == PortState::Working ? std::string() : std::string(t);
}

void show_row(TForm_MAIN& f, std::size_t row) {
    const PortStatus& s = f.Station_Ports[row];
    ListItem& item = f.ListView_Station.items[row];
    item.caption = s.port;
    // The order must match the columns made in Station_Tab_Create: the caption fills the port
    // column and these five follow.
    item.sub_items = {s.generation, s.serial, state_text(f, s), s.fault, time_text(s)};
    item.font_colour = s.state == PortState::Failed ? kRed : kBlack;
}

// Reads Station_Run, Station_Ports and Station_Files, so it has to be called after a change to any
// of them. Installing needs no run under way, at least one row and at least one file.
void show_buttons(TForm_MAIN& f) {
    const bool idle = f.Station_Run == nullptr;
    const bool rows = !f.Station_Ports.empty();
    f.Button_Station_Find.enabled = f.Button_Station_Load.enabled = idle;
    f.Button_Station_Install_All.enabled = f.Button_Station_Install_Selected.enabled =
        idle && rows && !f.Station_Files.empty();
}

void show_files(TForm_MAIN& f) {
    if (f.Station_Files.empty()) {
        f.Label_Station_Files.caption = text(f, StationText::kNoFiles);
        return;
    }
    std::string names;
    // Directories are left out: /a/x.bn and /b/y.bn2 give "x.bn, y.bn2".
    for (const std::string& file : f.Station_Files)
        names += (names.empty() ? "" : ", ") + std::filesystem::path(file).filename().string();
    f.Label_Station_Files.caption = text(f, StationText::kFiles) + names;
}

// Looks only at the rows of this run; rows left out of it may still be Waiting or hold an older
// result.
bool run_finished(const TForm_MAIN& f) {
    return std::all_of(f.Station_Run_Rows.begin(), f.Station_Run_Rows.end(), [&f](std::size_t r) {
        const PortState s = f.Station_Ports[r].state;
        return s == PortState::Done || s == PortState::Failed;
    });
}

// On the window's loop: a port's copy shown; once every port of the run has ended, the run's
// threads are joined and the window is free again.
void take_copy(TForm_MAIN& f, std::size_t row, const PortStatus& copy) {
    // A copy that comes when no run exists, or for a row no longer there, is dropped.
    if (!f.Station_Run || row >= f.Station_Ports.size()) return;
    f.Station_Ports[row] = copy;
    show_row(f, row);
    if (!run_finished(f)) return;
    // Every port has posted its last copy by now, so the join has little left to wait for. It must
    // happen on the loop's thread, since a port's thread cannot join itself.
    f.Station_Run.reset();
    f.Operation_Busy = false;
    // Comes after the reset, because the buttons are enabled only while Station_Run is null.
    show_buttons(f);
}

// Takes rows as indexes into Station_Ports. A run under way or a busy window ends the call
// silently, while missing files or an empty selection are told to the user; in all these cases
// nothing has been changed yet.
void start_run(TForm_MAIN& f, std::vector<std::size_t> rows) {
    if (f.Station_Run || f.Operation_Busy) return;
    if (f.Station_Files.empty()) {
        f.dialogs.message_box(BoxKind::Information, "Kadexa", text(f, StationText::kNoFiles),
                              BoxButtons::Ok);
        return;
    }
    if (rows.empty()) {
        f.dialogs.message_box(BoxKind::Information, "Kadexa", text(f, StationText::kNoneSelected),
                              BoxButtons::Ok);
        return;
    }
    // The window's own card is let go, so that its port's window can open it; no detection of
    // its own runs while the station works.
    f.Device_Release();
    f.Operation_Busy = true;
    if (!f.Station_Inbox) f.Station_Inbox = std::make_unique<ThreadInbox>(f.loop);
    std::vector<std::string> ports;
    for (const std::size_t r : rows) {
        // Old results must go before the run starts. If rows 0 and 1 both kept Done from an
        // earlier run, row 0 finishing first would make run_finished true while row 1 had not yet
        // reported.
        f.Station_Ports[r] = station::waiting(f.Station_Ports[r].port);
        show_row(f, r);
        ports.push_back(f.Station_Ports[r].port);
    }
    f.Station_Run_Rows = rows;
    // Setup and files are copied here and captured by value, so the port threads do not reach into
    // the form for them.
    const station::CardWindowSetup setup{.language = f.Language,
                                         .program_dir = f.Program_Dir,
                                         .config_dir = f.Config_Dir,
                                         .env = f.Environment,
                                         .port_facts = f.detection().Port_Facts};
    const std::vector<std::string> files = f.Station_Files;
    ThreadInbox& inbox = *f.Station_Inbox;
    TForm_MAIN* form = &f;
    f.Station_Run = std::make_unique<station::StationRun>(
        ports,
        [setup, files](const std::string& port, station::PortReport& report) {
            return station::install_on_card(setup, port, files, report);
        },
        [&inbox, form, rows](std::size_t index, const PortStatus& copy) {
            // index counts the ports of the run, and rows turns it into a table row: with rows 1
            // and 3 selected, index 1 is row 3. The status is captured by value because the
            // reference is good only during this call, and the form is touched only inside the
            // posted function.
            inbox.post([form, row = rows[index], copy] { take_copy(*form, row, copy); });
        });
    show_buttons(f);
}

}  // namespace

StationTabState::StationTabState() = default;
StationTabState::~StationTabState() = default;

void TForm_MAIN::Station_Tab_Create() {
    // kEditionAutoUpdate shows the tab regardless of settings, kEditionRD only when station_tab is
    // "1"; otherwise it stays hidden.
    TabSheet_Station.tab_visible =
        Edition == kEditionAutoUpdate ||
        (Edition == kEditionRD && Settings_List.Value("station_tab") == "1");
    TabSheet_Station.caption = text(*this, StationText::kTab);
    Button_Station_Find.caption = text(*this, StationText::kFind);
    Button_Station_Load.caption = text(*this, StationText::kLoad);
    Button_Station_Install_All.caption = text(*this, StationText::kInstallAll);
    Button_Station_Install_Selected.caption = text(*this, StationText::kInstallSelected);
    ListView_Station.columns.clear();
    for (const auto& [t, width] : {std::pair{StationText::kPort, 140},
                                   {StationText::kGeneration, 90},
                                   {StationText::kSerial, 100},
                                   {StationText::kState, 110},
                                   {StationText::kFault, 80},
                                   {StationText::kTime, 70}})
        ListView_Station.columns.push_back({.caption = text(*this, t), .width = width});
    show_files(*this);
    show_buttons(*this);
}

void TForm_MAIN::Button_Station_FindClick() {
    if (Station_Run || Operation_Busy) return;
    Device_Release();
    const std::vector<std::string> ports = Answering_Ports();
    Station_Ports.clear();
    ListView_Station.clear();
    for (const std::string& port : ports) {
        Station_Ports.push_back(station::waiting(port));
        // The item must exist before show_row, which writes to the item with the same index as the
        // port.
        ListView_Station.items.emplace_back();
        show_row(*this, Station_Ports.size() - 1);
    }
    if (ports.empty())
        dialogs.message_box(BoxKind::Information, "Kadexa", text(*this, StationText::kNoCards),
                            BoxButtons::Ok);
    show_buttons(*this);
}

void TForm_MAIN::Button_Station_LoadClick() {
    if (Station_Run) return;
    const auto chosen = dialogs.open_file({.title = "",
                                           .filter = kStationFilter,
                                           .filter_index = 1,
                                           .initial_dir = OpenDialog1.initial_dir,
                                           .multi_select = true});
    // A cancelled dialog keeps the files chosen before.
    if (!chosen || chosen->files.empty()) return;
    Station_Files = chosen->files;
    show_files(*this);
    show_buttons(*this);
}

void TForm_MAIN::Button_Station_Install_AllClick() {
    std::vector<std::size_t> rows(Station_Ports.size());
    for (std::size_t r = 0; r < rows.size(); ++r) rows[r] = r;
    start_run(*this, rows);
}

void TForm_MAIN::Button_Station_Install_SelectedClick() {
    std::vector<std::size_t> rows;
    // Bounded by both lists, so each index handed on is valid in Station_Ports. With nothing
    // selected the list stays empty and start_run tells the user.
    for (std::size_t r = 0; r < ListView_Station.items.size() && r < Station_Ports.size(); ++r)
        if (ListView_Station.items[r].selected) rows.push_back(r);
    start_run(*this, rows);
}

}  // namespace kadexa
