// The install commands of kadexa-cli: install (software files loaded and programmed onto the
// card, then the card read again) and remove (catalogue items taken off the card at once).
// Both run the window's own commands in edition 2, which programs without a further step.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/cli_card.h"
#include "cli/interrupt.h"
#include "core/app/message_ids.h"
#include "core/catalogue/fat_record.h"
#include "core/ui/folder_list.h"
#include "core/ui/list_rows.h"

namespace kadexa::cli {

namespace {

// The open dialog's filter indexes, as the loader reads them.
enum FilterIndex { kBnFile = 1, kBundle = 2 };

struct Answers {
    bool yes = false, no = false;
    std::optional<bool> answer() const {
        if (yes) return true;
        if (no) return false;
        return std::nullopt;
    }
};

struct InstallArgs {
    std::vector<std::string> files;
    Answers answers;
};

struct RemoveArgs {
    std::vector<std::string> names;
    bool all = false;
    Answers answers;
};

std::string lower_extension(const std::string& file) {
    std::string ext = std::filesystem::path(file).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

// The loader for a file's extension; 0 for a file install does not take. A plain image
// (.hx, .bin) is the whole card, not an item of its catalogue, so it is not installed.
int filter_for(const std::string& file) {
    const std::string ext = lower_extension(file);
    if (ext == ".bn") return kBnFile;
    if (ext == ".bn2") return kBundle;
    return 0;
}

Options edition_two(Options options) {
    options.edition = 2;
    return options;
}

int run_install(const Options& options, const InstallArgs& a) {
    for (const std::string& file : a.files)
        if (filter_for(file) == 0) {
            std::fprintf(stderr,
                         "kadexa-cli: %s: install takes .bn and .bn2 files; a plain image "
                         "(.hx, .bin) is the whole card, not software to install\n",
                         file.c_str());
            return kExitUsage;
        }
    CliSession session(edition_two(options));
    session.answer_questions(a.answers.answer());
    if (const int rc = detect_or_exit(session); rc != kExitOk) return rc;
    TForm_MAIN& f = session.form();
    int loaded = 0;
    for (const std::string& file : a.files) {
        if (interrupt_signal() != 0) return interrupted(session, "nothing installed");
        f.OpenDialog1.filter_index = filter_for(file);
        if (!f.Function_LoadFromFile(file)) {
            session.end_progress();
            std::fprintf(stderr, "kadexa-cli: %s: not loaded; nothing installed\n", file.c_str());
            return kExitFailed;
        }
        ++loaded;
    }
    f.ItemFAT_IN();
    f.Software_Loaded = loaded > 0;
    if (interrupt_signal() != 0) return interrupted(session, "nothing installed");

    std::vector<std::string> installed;
    for (const ui::FAT_ShowItem& item : f.ShowItems_IN) installed.push_back(item.Name);
    f.StaticText_Status1.caption.clear();
    f.Button_InstallClick();
    session.end_progress();
    if (f.StaticText_Status1.caption != f.Message_Cache[msg::kProgramOk]) {
        const int rc = failed(session, "install");
        // What the card holds now: the run may have stopped part way.
        if (f.Device_Generation == Generation::KDX6) {
            if (f.KDX6_Read_alloc_table()) f.KDX6_Function_ReadFAT();
        } else {
            if (is_mapped(f.Device_Generation)) f.Function_Read_MAPPING_TABLE();
            f.Function_ReadFAT();
        }
        std::printf("On the card now:\n");
        print_catalogue(f);
        if (interrupt_signal() != 0) return interrupted(session, "the install was stopped");
        return rc;
    }
    for (const std::string& name : installed) std::printf("Installed: %s\n", name.c_str());
    std::printf("Free space: %u sectors\n", f.Function_FreeSpace());
    if (interrupt_signal() != 0) return interrupted(session, "the install was completed");
    return kExitOk;
}

// "BRAND" or "BRAND@VERSION".
struct Wanted {
    std::string brand, version;
    bool found = false;
};

Wanted parse_wanted(const std::string& text) {
    const std::size_t at = text.find('@');
    if (at == std::string::npos) return {text, {}};
    return {text.substr(0, at), text.substr(at + 1)};
}

bool item_matches(const TForm_MAIN& f, const ui::FAT_ShowItem& item, const Wanted& w) {
    if (!w.version.empty() && item.Version != w.version) return false;
    for (std::int32_t k = 0; k < item.IndexCount && k < std::int32_t{ui::kMaxGroup}; ++k) {
        const std::uint16_t slot = item.Index[static_cast<std::size_t>(k)];
        if (slot >= 1 && slot <= f.FatHeader_OUT.EntryCount &&
            catalogue::fat_text(f.FatData_OUT[slot].Name) == w.brand)
            return true;
    }
    return item.Name == w.brand;
}

bool is_system(const ui::FAT_ShowItem& item) {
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
                std::fprintf(stderr, "kadexa-cli: %s is the system software, never removed\n",
                             item.Name.c_str());
                return false;
            }
            row.selected = w.found = true;
        }
    }
    bool all_found = true;
    for (const Wanted& w : wanted)
        if (!w.found) {
            std::fprintf(stderr, "kadexa-cli: no %s%s%s on the card to remove\n", w.brand.c_str(),
                         w.version.empty() ? "" : " ", w.version.c_str());
            all_found = false;
        }
    return all_found;
}

int run_remove(const Options& options, const RemoveArgs& a) {
    if (a.all == !a.names.empty()) {
        std::fprintf(stderr, "kadexa-cli: remove takes NAME... or --all\n");
        return kExitUsage;
    }
    CliSession session(edition_two(options));
    session.answer_questions(a.answers.answer());
    if (const int rc = detect_or_exit(session); rc != kExitOk) return rc;
    session.end_progress();
    TForm_MAIN& f = session.form();
    if (!select_rows(f, a)) return kExitFailed;
    if (f.ListView_FAT_OUT.selected_count() == 0) {
        std::fprintf(stderr, "kadexa-cli: nothing to remove\n");
        return kExitOk;
    }
    if (interrupt_signal() != 0) return interrupted(session, "nothing removed");
    f.StaticText_Status1.caption.clear();
    f.Button_DELClick();
    session.end_progress();
    const std::string& status = f.StaticText_Status1.caption;
    if (status.empty()) {
        if (interrupt_signal() != 0) return interrupted(session, "nothing removed");
        std::fprintf(stderr, "kadexa-cli: nothing removed (confirm with --yes)\n");
        return kExitFailed;
    }
    if (status != f.Message_Cache[msg::kRemoveOk]) return failed(session, "remove");
    std::printf("%s\nFree space: %u sectors\n", status.c_str(), f.Function_FreeSpace());
    if (interrupt_signal() != 0) return interrupted(session, "the removal was completed");
    return kExitOk;
}

void add_answers(CLI::App& command, Answers& answers) {
    CLI::Option* yes = command.add_flag("--yes", answers.yes, "answer yes to every question");
    command.add_flag("--no", answers.no, "answer no to every question")->excludes(yes);
}

}  // namespace

void add_install_commands(CommandSet& set) {
    const Options& options = set.options();
    auto install = std::make_shared<InstallArgs>();
    CLI::App& i = set.add("install",
                          "load FILE.bn... and program them onto the card, then read it again "
                          "(on a fault the card's catalogue as it is now)",
                          [&options, install] { return run_install(options, *install); });
    i.add_option("FILE", install->files, "the .bn (or .bn2) software files")->required();
    add_answers(i, install->answers);

    auto remove = std::make_shared<RemoveArgs>();
    CLI::App& r = set.add("remove",
                          "remove the software BRAND[@VERSION]... (or --all but the system "
                          "software) from the card at once, then print the free space",
                          [&options, remove] { return run_remove(options, *remove); });
    r.add_option("NAME", remove->names, "a brand as list shows it, optionally @VERSION");
    r.add_flag("--all", remove->all, "every item but the system software");
    add_answers(r, remove->answers);
}

}  // namespace kadexa::cli
