// The print command of kadexa-cli: screenshots of a Kadexa VI card filed with the
// customer-records program, as the print tab's run does, without a window.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "cli/cli.h"
#include "cli/cli_card.h"
#include "cli/cli_texts.h"
#include "cli/interrupt.h"
#include "core/ui/folder_list.h"
#include "core/ui/list_rows.h"
#include "core/ui/print_state.h"

namespace kadexa::cli {

namespace {

struct PrintArgs {
    std::vector<std::string> items;
    bool json = false;
};

bool is_number(const std::string& text) {
    return !text.empty() && text.size() <= 6 &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

bool holds_slot(const ui::FAT_ShowItem& row, std::size_t slot) {
    for (std::int32_t k = 0; k < row.IndexCount && k < std::int32_t{ui::kMaxGroup}; ++k)
        if (row.Index[static_cast<std::size_t>(k)] == slot) return true;
    return false;
}

// The picture shown as FOLDER\NAME, or holding a catalogue slot; nothing, said on stderr,
// when the item names no single picture.
std::optional<std::size_t> picture_of(const TForm_MAIN& f, const std::string& item) {
    std::vector<std::size_t> found;
    const std::size_t cut = item.rfind('\\');
    const std::string folder = cut == std::string::npos ? "ROOT" : item.substr(0, cut);
    const std::string name = cut == std::string::npos ? item : item.substr(cut + 1);
    for (const std::size_t k : f.print_tab().Print_Items) {
        const ui::FAT_ShowItem& row = f.ShowItems_OUT[k];
        const bool named = is_number(item) ? holds_slot(row, std::stoul(item))
                                           : row.Name == name && folder_text(row) == folder;
        if (named) found.push_back(k);
    }
    if (found.size() == 1) return found.front();
    std::fprintf(stderr,
                 found.empty() ? "kadexa-cli: no picture %s on the card (name it as list shows "
                                 "it: PrintScreen\\NAME, or a slot number)\n"
                               : "kadexa-cli: %s names more than one picture; name it by its "
                                 "slot (list --json)\n",
                 item.c_str());
    return std::nullopt;
}

int run_print(const Options& options, const PrintArgs& a) {
    CliSession session(options);
    if (const int rc = detect_or_exit(session); rc != kExitOk) return rc;
    session.end_progress();
    TForm_MAIN& f = session.form();
    if (f.Device_Generation != Generation::KDX6) {
        std::fprintf(stderr, tr("kadexa-cli: print works on a Kadexa VI card; this is a %s\n"),
                     generation_name(f.Device_Generation));
        return kExitFailed;
    }
    f.PageControl_KDX.active_page = "TabSheet_Print";
    f.ItemFAT_OUT();
    std::vector<ui::ListRow> rows;
    for (const std::string& item : a.items) {
        const std::optional<std::size_t> k = picture_of(f, item);
        if (!k) return kExitUsage;
        ui::ListRow row;
        row.caption = f.ShowItems_OUT[*k].Name;
        row.key = ui::item_key(*k);
        rows.push_back(std::move(row));
    }
    ui::show_rows(f.ListView_FAT_PrintScreen, rows);
    ui::select_all(f.ListView_FAT_PrintScreen, true);
    // The print run counts its pictures on the print tab's bar.
    session.show_progress_of(f.ProgressBar6);
    f.print_tab().Print_Stop_Asked = [] { return interrupt_signal() != 0; };
    f.Button_printClick();
    session.end_progress();
    if (interrupt_signal() != 0)
        return interrupted(session, std::to_string(f.print_tab().Print_Filed.size()) + " of " +
                                        std::to_string(a.items.size()) + " pictures filed");
    const bool ok = f.print_tab().Print_Filed.size() == a.items.size();
    if (a.json) {
        const nlohmann::ordered_json j = {
            {"requested", a.items.size()}, {"filed", f.print_tab().Print_Filed}, {"ok", ok}};
        std::printf("%s\n", j.dump(2).c_str());
    } else {
        for (const std::string& name : f.print_tab().Print_Filed)
            std::printf(tr("Filed: %s\n"), name.c_str());
    }
    return ok ? kExitOk : failed(session, "print");
}

}  // namespace

void add_print_commands(CommandSet& set) {
    const Options& options = set.options();
    auto args = std::make_shared<PrintArgs>();
    CLI::App& p = set.add("print",
                          "file screenshots of a Kadexa VI card with the customer-records program "
                          "(settings crm_dir and crm_program, default DATA/CRM/ and its CRM)",
                          [&options, args] { return run_print(options, *args); });
    p.add_option("LIST", args->items, "pictures as list shows them (PrintScreen\\NAME) or slots")
        ->required();
    p.add_flag("--json", args->json, "print what was filed as JSON");
}

}  // namespace kadexa::cli
