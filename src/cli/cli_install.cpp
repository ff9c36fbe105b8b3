// The install commands of kadexa-cli: install (software files loaded and programmed onto the
// card, then the card read again) and remove (catalogue items taken off the card at once).
// Both run the window's own commands in edition 2, which programs without a further step.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/cli_answers.h"
#include "cli/cli_card.h"
#include "cli/cli_fs6_plan.h"
#include "cli/cli_install_plan.h"
#include "cli/cli_output.h"
#include "cli/cli_texts.h"
#include "cli/cli_verify.h"
#include "cli/interrupt.h"
#include "core/app/message_ids.h"
#include "core/catalogue/fat_record.h"
#include "core/commands/commit_to_card.h"
#include "core/device/proven_read.h"
#include "core/factory/read_back.h"
#include "core/ui/folder_list.h"
#include "core/ui/list_rows.h"

namespace kadexa::cli {

namespace {

struct InstallArgs {
    std::vector<std::string> files;
    Answers answers;
    bool dry_run = false, json = false, verify = false, map = false;
};

struct RemoveArgs {
    std::vector<std::string> names;
    bool all = false;
    Answers answers;
};

bool is_plain(int filter) {
    return filter == kFilterSrecord || filter == kFilterBinary;
}

// A usage mistake said on stderr, or empty.
std::string usage_mistake(const InstallArgs& a) {
    bool plain = false;
    for (const std::string& file : a.files) {
        const int filter = software_filter(file);
        if (filter == 0)
            return text_of(tr("%s: install takes .bn, .bn2, .hx and .bin files"), file.c_str());
        plain = plain || is_plain(filter);
    }
    if (plain && a.files.size() != 1)
        return tr("a plain image (.hx, .bin) is the whole card: it is installed alone");
    if (plain && a.dry_run)
        return tr("a plain image is written whole from sector 0: no plan to show");
    if (a.json && !a.dry_run) return tr("--json goes with --dry-run");
    if (a.map && !a.dry_run) return tr("--map goes with --dry-run");
    if (a.verify && a.dry_run) return tr("a dry run writes nothing to read back");
    return {};
}

// Works on a copy, so the caller's options keep their edition.
Options edition_two(Options options) {
    options.edition = 2;
    return options;
}

// What the card holds after a run that stopped part way. A card that cannot be read again is
// said to be so: the working catalogue would show the install as if it had been made.
void print_card_now(TForm_MAIN& f) {
    if (const std::string why = device::unreliable_read_text(f); !why.empty())
        std::fprintf(err(), "kadexa-cli: %s\n", why.c_str());
    if (!f.read_back().Written_Sectors.empty())
        std::fprintf(err(), tr("kadexa-cli: %zu sectors were written before the fault\n"),
                     f.read_back().Written_Sectors.size());
    // A table that does not read leaves the catalogue unknown, not empty.
    const bool read_again =
        f.Device_Generation == Generation::KDX6
            ? f.KDX6_Read_alloc_table() && f.KDX6_Function_ReadFAT()
            : (!is_mapped(f.Device_Generation) || f.Function_Read_MAPPING_TABLE()) &&
                  f.Function_ReadFAT() && !f.Catalogue_Unknown;
    if (!read_again) {
        std::fprintf(err(),
                     tr("kadexa-cli: the card could not be read again; what it holds is not known "
                        "(kadexa-cli list once it answers)\n"));
        return;
    }
    std::fprintf(out(), tr("On the card now:\n"));
    print_catalogue(f);
}

// The load of every file given; false (said on stderr) at the first that does not load.
bool load_files(CliSession& session, const std::vector<std::string>& files) {
    TForm_MAIN& f = session.form();
    for (const std::string& file : files) {
        f.OpenDialog1.filter_index = software_filter(file);
        f.Last_Fault.clear();
        if (!f.Function_LoadFromFile(file)) {
            session.end_progress();
            const std::string fault = f.Last_Fault;
            session.note_failure(fault);
            const std::string reason = load_fault_reason(fault);
            const std::string why = (fault.empty() ? "" : ", fault code " + fault) +
                                    (reason.empty() ? "" : ": " + reason);
            std::fprintf(err(), tr("kadexa-cli: %s: not loaded%s; nothing installed\n"),
                         file.c_str(), why.c_str());
            return false;
        }
    }
    f.ItemFAT_IN();
    f.Software_Loaded = !files.empty();
    return true;
}

// A plain image is programmed whole from sector 0, as the window's run does after loading
// one: what the card held there, its catalogue included, is replaced.
int run_install_plain(CliSession& session, const InstallArgs& a) {
    TForm_MAIN& f = session.form();
    const std::string& file = a.files.front();
    if (!load_files(session, a.files)) return kExitFailed;
    session.end_progress();
    if (f.Image_Sector_Count > f.Device_SectorCount) {
        std::fprintf(err(), tr("kadexa-cli: %s: %u sectors, the card has %u; nothing installed\n"),
                     file.c_str(), unsigned{f.Image_Sector_Count}, f.Device_SectorCount);
        return kExitFailed;
    }
    const std::string question = "Program " + file + " over sectors 0 to " +
                                 std::to_string(f.Image_Sector_Count - 1) +
                                 " of the card, its catalogue included?";
    if (f.dialogs.message_box(BoxKind::Information, "Kadexa", question, BoxButtons::YesNo) !=
        BoxAnswer::Yes) {
        if (interrupt_signal() != 0) return interrupted(session, tr("nothing installed"));
        std::fprintf(err(), tr("kadexa-cli: nothing installed%s\n"), session.confirm_hint());
        return kExitFailed;
    }
    if (interrupt_signal() != 0) return interrupted(session, tr("nothing installed"));
    // The image brings its own catalogue: the card read again only shows what it lists.
    const bool ok = commands::commit_to_card(
        f, {.job = "install", .read_again_decides = false, .report = commands::Report::Silent});
    session.end_progress();
    if (!ok) {
        const int rc = failed(session, "install");
        print_card_now(f);
        return interrupt_signal() != 0 ? interrupted(session, tr("the install was stopped")) : rc;
    }
    std::fprintf(out(), tr("Installed: %s (%u sectors)\n"), file.c_str(),
                 unsigned{f.Image_Sector_Count});
    if (a.verify && !read_back_written(session)) return kExitFailed;
    session.end_progress();
    std::fprintf(out(), tr("Free space: %u sectors\n"), f.Function_FreeSpace());
    if (interrupt_signal() != 0) return completed_though_stopped(session, tr("the install"));
    return kExitOk;
}

// All four fields must agree. If version 1.2 was wanted and the card still lists 1.1 under the
// same name, the item does not count as installed.
bool listed_on_card(const TForm_MAIN& f, const ui::FAT_ShowItem& item) {
    return std::any_of(f.ShowItems_OUT.begin(), f.ShowItems_OUT.end(),
                       [&](const ui::FAT_ShowItem& o) {
                           return o.Name == item.Name && o.Version == item.Version &&
                                  o.Levels == item.Levels && o.Path == item.Path;
                       });
}

int run_install(const Options& options, const InstallArgs& a) {
    if (const std::string mistake = usage_mistake(a); !mistake.empty()) {
        std::fprintf(err(), "kadexa-cli: %s\n", mistake.c_str());
        return kExitUsage;
    }
    CliSession session(edition_two(options));
    session.answer_questions(given_answer(a.answers));
    if (const int rc = detect_for_writing(session); rc != kExitOk) return rc;
    TForm_MAIN& f = session.form();
    if (is_plain(software_filter(a.files.front()))) return run_install_plain(session, a);
    if (interrupt_signal() != 0) return interrupted(session, tr("nothing installed"));
    if (!load_files(session, a.files)) return kExitFailed;
    if (interrupt_signal() != 0) return interrupted(session, tr("nothing installed"));
    if (a.dry_run) {
        session.end_progress();
        // A plan over a catalogue that could not be read would show the card as empty.
        if (f.Catalogue_Unknown) {
            std::fprintf(err(),
                         tr("kadexa-cli: the card's catalogue could not be read, so what "
                            "the card holds is not known; no plan (run the dry run again)\n"));
            return kExitFailed;
        }
        // Generation VI keeps a file system of its own: its plan is the units of each file.
        if (f.Device_Generation == Generation::KDX6) return print_fs6_install_plan(f, a.json);
        return print_install_plan(f, given_answer(a.answers), a.json, a.map);
    }

    const std::vector<ui::FAT_ShowItem> wanted = f.ShowItems_IN;
    f.StaticText_Status1.caption.clear();
    f.Button_InstallClick();
    session.end_progress();
    bool any_placed = false;
    for (std::size_t k = 0; k < wanted.size(); ++k) any_placed = any_placed || f.Install_Placed(k);
    if (!any_placed && f.StaticText_Status1.caption != f.Message_Cache[msg::kProgramOk]) {
        // Nothing was placed (declined, refused, or the catalogue unknown): nothing written.
        for (const ui::FAT_ShowItem& item : wanted)
            std::fprintf(err(), tr("Not installed: %s\n"), item.Name.c_str());
        if (interrupt_signal() != 0) return interrupted(session, tr("nothing installed"));
        if (!f.Catalogue_Unknown)
            std::fprintf(out(), tr("Free space: %u sectors\n"), f.Function_FreeSpace());
        return kExitFailed;
    }
    if (f.StaticText_Status1.caption != f.Message_Cache[msg::kProgramOk]) {
        const int rc = failed(session, "install");
        print_card_now(f);
        if (interrupt_signal() != 0) return interrupted(session, tr("the install was stopped"));
        return rc;
    }
    // The run ends "Program OK!" even when a placement was refused (no system software on
    // the card, a declined question): only an item placed that the card, read again, now
    // lists counts as installed. A duplicate declined is listed, but was not installed.
    bool all_listed = true;
    for (std::size_t k = 0; k < wanted.size(); ++k) {
        const ui::FAT_ShowItem& item = wanted[k];
        const bool listed = f.Install_Placed(k) && listed_on_card(f, item);
        all_listed = all_listed && listed;
        std::fprintf(listed ? out() : err(),
                     listed ? tr("Installed: %s\n") : tr("Not installed: %s\n"), item.Name.c_str());
    }
    std::fprintf(out(), tr("Free space: %u sectors\n"), f.Function_FreeSpace());
    if (!all_listed) return kExitFailed;
    if (a.verify && !read_back_written(session)) return kExitFailed;
    if (interrupt_signal() != 0) return completed_though_stopped(session, tr("the install"));
    return kExitOk;
}

// "BRAND" or "BRAND@VERSION".
struct Wanted {
    std::string brand, version;
    // Set by select_rows as soon as a row matches; a name still false at the end is reported.
    bool found = false;
};

Wanted parse_wanted(const std::string& text) {
    // Split at the first @, so A@1@2 gives brand A and version 1@2. A name that ends in @ has an
    // empty version, which matches as if none had been given.
    const std::size_t at = text.find('@');
    if (at == std::string::npos) return {text, {}};
    return {text.substr(0, at), text.substr(at + 1)};
}

bool item_matches(const TForm_MAIN& f, const ui::FAT_ShowItem& item, const Wanted& w) {
    // The version is compared as exact text, and an empty one accepts all versions.
    if (!w.version.empty() && item.Version != w.version) return false;
    // The brand may be the stored name of any slot in the group or, failing that, the name shown
    // for the item. Slot numbers outside the catalogue are skipped before they index FatData_OUT.
    for (std::int32_t k = 0; k < item.IndexCount && k < std::int32_t{ui::kMaxGroup}; ++k) {
        const std::uint16_t slot = item.Index[static_cast<std::size_t>(k)];
        if (slot >= 1 && slot <= f.FatHeader_OUT.EntryCount &&
            catalogue::fat_text(f.FatData_OUT[slot].Name) == w.brand)
            return true;
    }
    return item.Name == w.brand;
}

// Names are matched with case, as the card keeps them: "BMW" and "bmw" may be two items. A
// name that matches only without case is pointed out rather than taken.
std::string case_hint(const TForm_MAIN& f, const std::string& brand) {
    const auto lower = [](std::string s) {
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    std::vector<std::string> near;
    for (const ui::FAT_ShowItem& item : f.ShowItems_OUT)
        if (lower(item.Name) == lower(brand) &&
            std::find(near.begin(), near.end(), item.Name) == near.end())
            near.push_back(item.Name);
    if (near.empty()) return {};
    std::string names;
    for (const std::string& n : near) names += (names.empty() ? "" : " or ") + n;
    return "; names match with case: did you mean " + names + "?";
}

bool is_system(const ui::FAT_ShowItem& item) {
    // The system software is the item whose first slot is slot 1. The count is tested first, so an
    // item without slots is not looked into.
    return item.IndexCount > 0 && item.Index[0] == 1;
}

// Selects the item rows wanted (every row but the system software's for --all); false when a
// name matched no row shown or named the system software, said on stderr.
bool select_rows(TForm_MAIN& f, const RemoveArgs& a) {
    std::vector<Wanted> wanted;
    for (const std::string& name : a.names) wanted.push_back(parse_wanted(name));
    // Every item as a row of its own, so that items inside folders are found too.
    std::vector<ui::ListRow> rows;
    for (std::size_t k = 0; k < f.ShowItems_OUT.size(); ++k)
        rows.push_back({.caption = f.ShowItems_OUT[k].Name,
                        .version = {},
                        .space = {},
                        .key = ui::item_key(k)});
    ui::show_rows(f.ListView_FAT_OUT, rows);
    for (ListItem& row : f.ListView_FAT_OUT.items) {
        const auto key = ui::parse_row_key(ui::row_key(row));
        if (!key) continue;
        // A folder's items go with it; the remove command leaves the system software out.
        if (key->folder) {
            row.selected = a.all;
            continue;
        }
        if (key->item >= f.ShowItems_OUT.size()) continue;
        const ui::FAT_ShowItem& item = f.ShowItems_OUT[key->item];
        const bool system = is_system(item);
        if (a.all && !system) row.selected = true;
        for (Wanted& w : wanted) {
            if (!item_matches(f, item, w)) continue;
            if (system) {
                std::fprintf(err(), tr("kadexa-cli: %s is the system software, never removed\n"),
                             item.Name.c_str());
                return false;
            }
            row.selected = w.found = true;
        }
    }
    bool all_found = true;
    for (const Wanted& w : wanted)
        if (!w.found) {
            std::fprintf(err(), tr("kadexa-cli: no %s%s%s on the card to remove%s\n"),
                         w.brand.c_str(), w.version.empty() ? "" : " ", w.version.c_str(),
                         case_hint(f, w.brand).c_str());
            all_found = false;
        }
    return all_found;
}

// Every selected item, as the question that follows counts them: "BMW V2.10, FORD V1.00".
std::string selected_items(const TForm_MAIN& f) {
    std::string names;
    for (const ListItem& row : f.ListView_FAT_OUT.items) {
        if (!row.selected) continue;
        const auto key = ui::parse_row_key(ui::row_key(row));
        if (!key || key->folder || key->item >= f.ShowItems_OUT.size()) continue;
        const ui::FAT_ShowItem& item = f.ShowItems_OUT[key->item];
        std::string version = item.Version;
        while (!version.empty() && version.back() == ' ') version.pop_back();
        names += (names.empty() ? "" : ", ") + item.Name + (version.empty() ? "" : " " + version);
    }
    return names;
}

int run_remove(const Options& options, const RemoveArgs& a) {
    if (a.all == !a.names.empty()) {
        std::fprintf(err(), tr("kadexa-cli: remove takes NAME... or --all\n"));
        return kExitUsage;
    }
    CliSession session(edition_two(options));
    session.answer_questions(given_answer(a.answers));
    if (const int rc = detect_for_writing(session); rc != kExitOk) return rc;
    session.end_progress();
    TForm_MAIN& f = session.form();
    // An unknown catalogue lists nothing to select: it is said, and a re-read offered that
    // the selection then follows.
    if (f.Catalogue_Unknown && f.Device_Generation != Generation::KDX6 &&
        f.Catalogue_Refused("nothing is removed.", true))
        return kExitFailed;
    if (!select_rows(f, a)) return kExitFailed;
    if (f.ListView_FAT_OUT.selected_count() == 0) {
        std::fprintf(err(), tr("kadexa-cli: nothing to remove\n"));
        return kExitOk;
    }
    if (interrupt_signal() != 0) return interrupted(session, tr("nothing removed"));
    // The window's question only counts them; the terminal shows which they are.
    std::fprintf(err(), tr("kadexa-cli: to remove: %s\n"), selected_items(f).c_str());
    f.StaticText_Status1.caption.clear();
    f.Button_DELClick();
    session.end_progress();
    const std::string& status = f.StaticText_Status1.caption;
    if (status.empty()) {
        if (interrupt_signal() != 0) return interrupted(session, tr("nothing removed"));
        std::fprintf(err(), tr("kadexa-cli: nothing removed%s\n"), session.confirm_hint());
        return kExitFailed;
    }
    if (status != f.Message_Cache[msg::kRemoveOk]) return failed(session, "remove");
    std::fprintf(out(), tr("%s\nFree space: %u sectors\n"), status.c_str(), f.Function_FreeSpace());
    if (interrupt_signal() != 0) return completed_though_stopped(session, tr("the removal"));
    return kExitOk;
}

}  // namespace

void add_install_commands(CommandSet& set) {
    const Options& options = set.options();
    auto install = std::make_shared<InstallArgs>();
    CLI::App& i = set.add(
        "install",
        std::string("load FILE.bn... and program them onto the card, then read it again (on a "
                    "fault the card's catalogue as it is now); a single .hx or .bin image is "
                    "programmed whole from sector 0. --dry-run shows where each item would go "
                    "and what a compaction would move, and writes nothing. ") +
            kReadBackNote + " --verify reads back every sector written.",
        [&options, install] { return run_install(options, *install); });
    i.add_option("FILE", install->files, "the .bn (or .bn2) software files, or one .hx or .bin")
        ->required();
    i.add_flag("--dry-run", install->dry_run, "print the placement plan; the card is not written");
    i.add_flag("--json", install->json, "print the plan of --dry-run as JSON");
    i.add_flag("--map", install->map,
               "with --dry-run, draw the card map with the planned writes and moves");
    i.add_flag("--verify", install->verify, "read back every sector written and compare");
    add_answers(i, install->answers);

    auto remove = std::make_shared<RemoveArgs>();
    CLI::App& r = set.add("remove",
                          "remove the software BRAND[@VERSION]... (or --all but the system "
                          "software) from the card at once, then print the free space",
                          [&options, remove] { return run_remove(options, *remove); });
    r.add_option("NAME", remove->names, "a brand as list shows it, optionally @VERSION");
    r.add_flag("--all", remove->all, "every item but the system software");
    add_answers(r, remove->answers);
    add_verify_command(set);
}

}  // namespace kadexa::cli
