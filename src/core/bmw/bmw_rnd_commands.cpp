// The installer's commands on the other screens: the R&D panel's DATA (any chosen bundle
// into the scan tool) and the file manager's LOG (the tool's BMW history log to the PC).
#include "core/device/generation.h"
#include "core/fs6/dir_entry.h"
#include "core/fs6/nodes.h"
#include "core/window/tform_main.h"

namespace kadexa {

namespace {

// The settings line naming the folder the history log is saved in; empty: the data directory.
constexpr const char* kLogFolderKey = "bmw_log_folder";
constexpr const char* kHistoryLog = "History.log";

std::string log_folder(const TForm_MAIN& f) {
    std::string dir = f.Settings_List.Value(kLogFolderKey);
    return dir.empty() ? f.Program_Dir : dir;
}

}  // namespace

void TForm_MAIN::Button_RD_BMW_DATAClick() {
    if (Device_Generation != Generation::KDX6) return;
    const std::uint64_t start = clock.now_ms();
    OpenDialog1.filter = "Korvelin binary |*.bn2";
    const auto chosen = dialogs.open_file({.title = "",
                                           .filter = OpenDialog1.filter,
                                           .filter_index = 1,
                                           .initial_dir = OpenDialog1.initial_dir,
                                           .multi_select = false});
    if (chosen && !chosen->files.empty()) Program_BN2(chosen->files.front(), 0);
    StaticText_ProgramTime.caption = std::to_string(clock.now_ms() - start) + " ms";
    KDX6_Build_FAT_OUT_UI();
    ItemFAT_OUT();
}

void TForm_MAIN::Button_read_bmwlogClick() {
    if (KDX6_Tables.Dir.empty()) return;
    fs6::Tables& t = KDX6_Tables;
    const std::uint32_t base =
        fs6::KDX6_find_FileDirectory(t, 0, ".BMWEncodingDatabase", fs6::kDirectory);
    if (base == 0) return;
    const std::uint32_t user = fs6::KDX6_find_FileDirectory(t, base, "user", fs6::kDirectory);
    if (user == 0) return;
    const std::uint32_t log = fs6::KDX6_find_FileDirectory(t, user, kHistoryLog, fs6::kFile);
    if (log == 0) return;
    KDX6_Read_File_from_CardMemory(log, log_folder(*this), 0, kHistoryLog);
}

}  // namespace kadexa
