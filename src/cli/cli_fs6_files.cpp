// The generation-6 file commands of kadexa-cli: read (a file on the card saved as a PC file,
// as the window's read-back saves it) and bn2 install (a bundle installed at once).
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "cli/cli.h"
#include "cli/cli_card.h"
#include "cli/cli_files.h"
#include "cli/cli_texts.h"
#include "cli/interrupt.h"
#include "core/app/message_ids.h"
#include "core/fs6/fs6_install_state.h"
#include "core/ui/list_rows.h"

namespace kadexa::cli {

namespace {

// Saves one file from the card to the PC, or installs a bundle onto the card, through the form of
// a detected session. Reading first turns the user's text into a node by way of the catalogue in
// FatData_OUT and ShowItems_OUT, then splits the output path and hands both to the form.
// Installing hands over the bundle, rebuilds the catalogue and shows it, and searches the log for
// entries that failed. Both stop early when the card is not of generation 6.
struct ReadArgs {
    std::string item, out;
};

struct BundleArgs {
    std::string file;
    bool visible = false;
};

// Six digits at most keep the later std::stoul in range, so "1234567" is taken as a name. The
// unsigned char matters because std::isdigit is undefined for negative values.
bool is_number(const std::string& text) {
    return !text.empty() && text.size() <= 6 &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

int needs_generation_six(const TForm_MAIN& f, const char* what) {
    if (f.Device_Generation == Generation::KDX6) return kExitOk;
    std::fprintf(stderr, tr("kadexa-cli: %s works on a Kadexa VI file system; this is a %s\n"),
                 what, generation_name(f.Device_Generation));
    return kExitFailed;
}

// The node of a catalogue slot, or of the item shown as FOLDER\NAME (a root item by its name
// alone or as ROOT\NAME); 0, said on stderr, when the item names no single file.
std::int32_t node_of(const TForm_MAIN& f, const std::string& item) {
    if (is_number(item)) {
        const std::size_t slot = std::stoul(item);
        if (slot >= 1 && static_cast<std::int64_t>(slot) <= f.FatHeader_OUT.EntryCount &&
            f.FatData_OUT[slot].Kind == 2)
            return f.FatData_OUT[slot].NodeId;
        std::fprintf(stderr, tr("kadexa-cli: no file in slot %s (list --json prints the slots)\n"),
                     item.c_str());
        return 0;
    }
    const std::size_t cut = item.rfind('\\');
    const std::string folder = cut == std::string::npos ? "ROOT" : item.substr(0, cut);
    const std::string name = cut == std::string::npos ? item : item.substr(cut + 1);
    std::vector<std::int32_t> found;
    for (const ui::FAT_ShowItem& row : f.ShowItems_OUT) {
        if (row.Name != name || folder_text(row) != folder) continue;
        for (std::int32_t k = 0; k < row.IndexCount && k < std::int32_t{ui::kMaxGroup}; ++k) {
            const std::uint16_t slot = row.Index[static_cast<std::size_t>(k)];
            if (slot >= 1 && slot <= f.FatHeader_OUT.EntryCount)
                found.push_back(f.FatData_OUT[slot].NodeId);
        }
    }
    if (found.size() == 1) return found.front();
    std::fprintf(stderr,
                 found.empty() ? "kadexa-cli: no %s on the card (name it as list shows it: "
                                 "FOLDER\\NAME, or a slot number)\n"
                               : "kadexa-cli: %s names more than one file; name it by its slot "
                                 "(list --json)\n",
                 item.c_str());
    return 0;
}

int run_read(const Options& options, const ReadArgs& a) {
    CliSession session(options);
    if (const int rc = detect_or_exit(session); rc != kExitOk) return rc;
    session.end_progress();
    TForm_MAIN& f = session.form();
    if (const int rc = needs_generation_six(f, "read"); rc != kExitOk) return rc;
    const std::int32_t node = node_of(f, a.item);
    if (node <= 0) return kExitFailed;
    // Without OUT the file keeps the name the window gives it, in the current folder.
    const std::filesystem::path out(a.out);
    const std::string dir = a.out.empty() ? "" : out.parent_path().string();
    const std::string name = a.out.empty() ? "" : out.filename().string();
    if (!a.out.empty() && name.empty()) {
        std::fprintf(stderr, tr("kadexa-cli: %s names a folder, not a file\n"), a.out.c_str());
        return kExitUsage;
    }
    if (interrupt_signal() != 0) return interrupted(session, tr("nothing read"));
    f.fs6_install().Read_Log.clear();
    if (!f.KDX6_Read_File_from_CardMemory(static_cast<std::uint32_t>(node), dir, 0, name)) {
        f.Memo1.add(f.fs6_install().Read_Log);
        return failed(session, "read");
    }
    f.Memo1.add(f.fs6_install().Read_Log);
    std::printf(tr("Saved: %s\n"), f.fs6_install().Last_Read_File.c_str());
    if (!a.out.empty() && std::filesystem::path(f.fs6_install().Last_Read_File).filename() != name)
        std::fprintf(stderr,
                     tr("kadexa-cli: the name keeps only letters, digits, \"_\" and \".\"\n"));
    return kExitOk;
}

int run_bundle_install(const Options& options, const BundleArgs& a) {
    CliSession session(options);
    if (const int rc = detect_for_writing(session); rc != kExitOk) return rc;
    TForm_MAIN& f = session.form();
    if (const int rc = needs_generation_six(f, "bn2 install"); rc != kExitOk) {
        session.end_progress();
        return rc;
    }
    if (interrupt_signal() != 0) return interrupted(session, tr("nothing installed"));
    const std::size_t log_from = f.Memo1.lines.size();
    const bool ok = f.Program_BN2(a.file, a.visible ? 1 : 0);
    session.end_progress();
    if (!ok) return failed(session, "bn2 install");
    f.KDX6_Build_FAT_OUT_UI();
    f.ItemFAT_OUT();
    const std::string fail = f.Message_Cache[msg::kProgramFail];
    const bool entry_failed =
        std::find(f.Memo1.lines.begin() + static_cast<std::ptrdiff_t>(log_from),
                  f.Memo1.lines.end(), fail) != f.Memo1.lines.end();
    std::printf(tr("On the card now:\n"));
    print_catalogue(f);
    if (entry_failed) return failed(session, tr("programming an entry of the bundle"));
    if (interrupt_signal() != 0) return interrupted(session, tr("the bundle was installed"));
    return kExitOk;
}

}  // namespace

void add_fs6_files_commands(CommandSet& set) {
    const Options& options = set.options();
    auto read = std::make_shared<ReadArgs>();
    CLI::App& r = set.add("read",
                          "save the file ITEM of a Kadexa VI card as OUT (default: its own name in "
                          "the current folder)",
                          [&options, read] { return run_read(options, *read); });
    r.add_option("ITEM", read->item, "a slot (list --json) or FOLDER\\NAME as list shows it")
        ->required();
    r.add_option("OUT", read->out, "the file written");

    // After add_files_commands, which makes the bn2 command.
    CLI::App& bn2 = *set.app().get_subcommand("bn2");
    auto bundle = std::make_shared<BundleArgs>();
    CLI::App& b = set.add(bn2, "install",
                          "install the bundle onto a Kadexa VI card at once, entries of the same "
                          "or a higher version on the card left as they are",
                          [&options, bundle] { return run_bundle_install(options, *bundle); });
    b.add_option("FILE.bn2", bundle->file, "the bundle")->required();
    b.add_flag("--visible", bundle->visible, "create visible files (hidden by default)");
}

}  // namespace kadexa::cli
