// The download commands of kadexa-cli: downloads (the download list's poll run until every
// order is finished, the grid and the running file's progress shown) and program-order (a
// finished order programmed into the cartridge through the grid's double-click action).
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/cli_card.h"
#include "cli/cli_texts.h"
#include "cli/interrupt.h"
#include "core/download/download_list_state.h"
#include "core/download/order_paths.h"
#include "core/download/order_record_file.h"
#include "core/download/shown_text.h"

namespace kadexa::cli {

namespace {

using Json = nlohmann::ordered_json;

// Runs the download list without a window and programs a finished order into a cartridge. Both
// commands drive the form as its window would: they select the tab, let the form's methods fill
// StringGrid1, and read the cells back. The grid supplies what is shown, while the Status in each
// order's record file decides whether downloading is over and whether programming succeeded.
// Progress is drawn on stderr and the final list goes to stdout.
constexpr int kBarWidth = 30;
// Time given to the form's loop between two looks at the signal and the grid, so Ctrl-C need not
// wait for the next 3-second poll.
constexpr int kSliceMs = 200;

struct Row {
    std::string serial, status, progress, next_step;
};

// The grid's order rows, as the poll last drew them.
std::vector<Row> grid_rows(const TForm_MAIN& f) {
    std::vector<Row> rows;
    const StringGrid& g = f.StringGrid1;
    const auto orders = f.Settings_List.Values("KDX_NO");
    // Order rows start at 1, and their number comes from the KDX_NO settings, not from the grid.
    for (int r = 1; r <= static_cast<int>(orders.size()); ++r)
        rows.push_back({g.cell(1, r), g.cell(2, r), g.cell(3, r), g.cell(4, r)});
    return rows;
}

// An empty result covers both a record that cannot be read and one without a Status.
std::string record_status(const TForm_MAIN& f, const std::string& serial) {
    order::RecordLines lines;
    if (order::read_record_file(order::record_path(f.Program_Dir, serial), lines) !=
        order::RecordRead::Ok)
        return {};
    return order::record_value(lines, "Status").value_or("");
}

// Nothing left to move on: no order waiting for its files or downloading, and no thread.
bool all_finished(TForm_MAIN& f) {
    if (f.download_list().Download_Thread) return false;
    for (const std::string& value : f.Settings_List.Values("KDX_NO")) {
        const auto serial = order::normal_serial(order::serial_of_setting(value));
        if (!serial) continue;
        const std::string s = record_status(f, *serial);
        if (s == order::kStatusAccepted || s == order::kStatusDownloading) return false;
    }
    return true;
}

std::string bar(std::int64_t done, std::int64_t total) {
    // An unknown total of 0 gives 0% and no division by zero. The cap at 100 keeps the count of
    // blanks from going negative, which the cast would turn into a huge length. For 45 of 100, 45
    // * 30 / 100 gives 13 marks and 17 blanks.
    const int percent =
        total > 0 ? static_cast<int>(std::min<std::int64_t>(100, done * 100 / total)) : 0;
    const int filled = percent * kBarWidth / 100;
    return "[" + std::string(static_cast<std::size_t>(filled), '#') +
           std::string(static_cast<std::size_t>(kBarWidth - filled), ' ') + "] " +
           std::to_string(percent) + "%";
}

std::vector<std::string> grid_lines(TForm_MAIN& f) {
    std::vector<std::string> lines;
    char head[160];
    std::snprintf(head, sizeof head, "%-10s %-40s %-16s %s", "KDX S/N", "Status", "Progress",
                  "Next step");
    lines.push_back(head);
    std::string downloading;
    for (const Row& r : grid_rows(f)) {
        char line[512];
        std::snprintf(line, sizeof line, "%-10s %-40s %-16s %s", r.serial.c_str(), r.status.c_str(),
                      r.progress.c_str(), r.next_step.c_str());
        // The cells name files and orders the server sent.
        lines.push_back(order::shown_controls(line));
    }
    const std::lock_guard hold(f.download_list().Thread_Lock);
    if (f.download_list().Download_Thread) {
        const TMyThread& t = *f.download_list().Download_Thread;
        const std::string name = t.Local_Path.substr(t.Local_Path.rfind('/') + 1);
        lines.push_back("  " + bar(t.Position.load(), t.Total_Size.load()) + " " +
                        order::shown_controls(name) + " " +
                        std::to_string(t.Position.load() / 1000) + "/" +
                        std::to_string(t.Total_Size.load() / 1000) + " kB");
    }
    return lines;
}

// On a terminal the grid is drawn over itself; otherwise each changed grid is printed.
class GridView {
public:
    void show(const std::vector<std::string>& lines) {
        if (lines == last_) return;
        if (tty_ && drawn_ > 0) std::fprintf(stderr, "\x1b[%zuA", drawn_);
        // The line's rest is cleared only where the grid is drawn over an older one.
        for (const std::string& l : lines)
            std::fprintf(stderr, "%s%s\n", l.c_str(), tty_ ? "\x1b[K" : "");
        if (tty_ && drawn_ > lines.size())
            for (std::size_t i = lines.size(); i < drawn_; ++i) std::fprintf(stderr, "\x1b[K\n");
        drawn_ = std::max(drawn_, lines.size());
        last_ = lines;
        std::fflush(stderr);
    }

private:
    bool tty_ = ::isatty(STDERR_FILENO) == 1;
    std::size_t drawn_ = 0;
    std::vector<std::string> last_;
};

Json rows_json(const TForm_MAIN& f) {
    Json rows = Json::array();
    for (const Row& r : grid_rows(f))
        rows.push_back({{"serial", r.serial},
                        {"status", r.status},
                        {"progress", r.progress},
                        {"next_step", r.next_step}});
    return rows;
}

// Takes a copy, so the options shared by the commands keep their edition.
Options edition_two(Options options) {
    options.edition = 2;
    return options;
}

int run_downloads(const Options& options, bool json) {
    CliSession session(edition_two(options), true);
    TForm_MAIN& f = session.form();
    f.PageControl_KDX.active_page = "TabSheet2";
    GridView view;
    f.Timer_download.set_interval(3000);
    f.Timer_download.set_enabled(true);
    // The first pass at once, then every 3 seconds as in the window.
    f.Timer_downloadTimer();
    while (!all_finished(f)) {
        if (interrupt_signal() != 0) break;
        view.show(grid_lines(f));
        f.loop.pump(kSliceMs);
    }
    // The pass that finished the last order drew its row before the record changed; with
    // nothing left to move on, one more pass draws every row as its record now stands.
    if (interrupt_signal() == 0) f.check_download_status();
    view.show(grid_lines(f));
    if (json) {
        std::printf("%s\n", Json{{"orders", rows_json(f)}}.dump(2).c_str());
    } else {
        for (const std::string& l : grid_lines(f)) std::printf("%s\n", l.c_str());
    }
    // A download still running is cancelled with the window; its partial file stays.
    if (interrupt_signal() != 0) return interrupted_exit();
    return kExitOk;
}

int run_program_order(const Options& options, const std::string& typed) {
    const auto serial = order::normal_serial(typed);
    if (!serial) {
        std::fprintf(stderr, tr("kadexa-cli: %s: not a serial (1 to 8 letters or digits)\n"),
                     typed.c_str());
        return kExitUsage;
    }
    // No network: the pass that draws the grid must not start downloads.
    CliSession session(edition_two(options), false);
    session.answer_questions(true);
    TForm_MAIN& f = session.form();
    if (record_status(f, *serial) != order::kStatusFinished) {
        std::fprintf(stderr, tr("kadexa-cli: %s: no finished download to program (status: %s)\n"),
                     serial->c_str(), record_status(f, *serial).c_str());
        return kExitFailed;
    }
    if (const int rc = detect_for_writing(session); rc != kExitOk) return rc;
    f.PageControl_KDX.active_page = "TabSheet2";
    f.check_download_status();
    int row = 0;
    for (int r = 1; r < f.StringGrid1.row_count; ++r)
        if (f.StringGrid1.cell(1, r) == *serial) row = r;
    if (row == 0) {
        std::fprintf(stderr, tr("kadexa-cli: %s: not in the download list\n"), serial->c_str());
        return kExitFailed;
    }
    f.StringGrid1MouseUp(true, 4, row);
    f.StringGrid1DblClick();
    session.end_progress();
    if (record_status(f, *serial) != order::kStatusProgramOk)
        return failed(session, tr("programming"));
    std::printf(tr("Programmed: %s\n"), serial->c_str());
    return kExitOk;
}

}  // namespace

void add_download_commands(CommandSet& set) {
    // The actions share ownership of these values, which CLI11 fills after this function has
    // returned. They hold set by reference, so it must outlive them.
    auto json = std::make_shared<bool>(false);
    CLI::App& downloads = set.add("downloads",
                                  "Runs the download list until every order is finished "
                                  "(Ctrl-C stops; a download resumes on the next run)",
                                  [&set, json] { return run_downloads(set.options(), *json); });
    downloads.add_flag("--json", *json, "The final list as JSON on stdout");

    auto serial = std::make_shared<std::string>();
    CLI::App& program =
        set.add("program-order", "Programs a finished download into the connected cartridge",
                [&set, serial] { return run_program_order(set.options(), *serial); });
    program.add_option("SERIAL", *serial, "The cartridge serial of the order (8 digits)")
        ->required();
}

}  // namespace kadexa::cli
