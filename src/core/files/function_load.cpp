// Function_Load: the open dialog, each chosen file loaded, the lists and step panels updated,
// and the outcome on the status line, in the log and (customer edition) in a box.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "core/app/message_ids.h"
#include "core/catalogue/fat_record.h"
#include "core/files/load_chosen.h"
#include "core/files/load_reports.h"
#include "core/window/tform_main.h"

namespace kadexa {

namespace {

void begin_load(TForm_MAIN& f) {
    f.Button_LoadFile.enabled = false;
    f.Button_Cus_LoadFile.enabled = false;
    f.Memo1.add("");
    f.Memo1.font_colour = kBlack;
}

// Steps after the choice: each file loaded with the reader of its filter index, then the lists,
// the step panels and the outcome.
void load_chosen(TForm_MAIN& f, const OpenFileResult& chosen) {
    f.OpenDialog1.filter_index = chosen.filter_index;
    const int index = f.OpenDialog1.filter_index;
    const bool catalogue_files = index == 1 || index == 2;

    f.FatDirty = false;
    for (ProgressBar* bar :
         {&f.ProgressBar1, &f.ProgressBar_LOAD, &f.ProgressBar4, &f.ProgressBar_PROG,
          &f.ProgressBar2, &f.ProgressBar_CHECK, &f.ProgressBar3}) {
        bar->position = 0;
    }

    int n = 0;
    if (catalogue_files) {
        for (const std::string& file : chosen.files) n += f.Function_LoadFromFile(file) ? 1 : 0;
    } else {
        n = f.Function_LoadFromFile(chosen.files.front()) ? 1 : 0;
    }

    if (n > 0) {
        if (catalogue_files) {
            f.ItemFAT_IN();
        } else {
            f.ListView_FAT_IN.clear();
            f.StaticText_TotalSelectSpace.caption.clear();
            f.FatCount_IN = 0;
            f.FatData_IN.clear();
            f.ItemFAT_IN();
            f.ItemFAT_OUT();
            for (Control* b :
                 {&f.Button_Program, &f.Button_Verify, &f.Button_CHECK, &f.Button_Auto}) {
                b->enabled = true;
            }
        }
        files::set_load_bars(f, 1, 1);
        f.StaticText_Status1.caption = f.Message_Cache[msg::kLoadOk];
        if (f.Edition == kEditionCustomer) {
            f.dialogs.message_box(BoxKind::Information, "Kadexa", f.Message_Cache[msg::kLoadOk],
                                  BoxButtons::Ok);
        }
        f.Software_Loaded = true;
        f.Show_Step(f.Panel_STEP3);
        f.ProgressBar_LOAD.position = 0;
        f.ProgressBar4.position = 0;
        f.Button_Copy2Card.enabled = true;
        f.Button1.enabled = true;
    } else {
        files::set_load_bars(f, 0, 1);
        f.StaticText_Status1.caption = f.Message_Cache[msg::kLoadFail];
        if (f.Edition == kEditionCustomer) {
            f.dialogs.message_box(BoxKind::Error, "Kadexa", f.Message_Cache[msg::kLoadFail],
                                  BoxButtons::Ok);
        }
        if (!f.Software_Loaded) {
            f.StaticText_Software_ID.caption.clear();
            f.Edit_FileName.caption.clear();
            f.StaticText_PROG_Size.caption = "00000000";
            f.StaticText_Checksum.caption = "00000000";
            f.Show_Step(f.Panel_STEP2);
        }
    }
    f.Memo1.add(std::to_string(n) + " files load ok!!");
    f.Button_LoadFile.enabled = true;
    f.Button_Cus_LoadFile.enabled = true;
}

}  // namespace

int files::filter_index_for(const std::string& path) {
    const auto dot = path.find_last_of("./");
    if (dot == std::string::npos || path[dot] != '.') return 0;
    std::string ext = path.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == "bn") return 1;
    if (ext == "bn2") return 2;
    if (ext == "hx") return 3;
    if (ext == "bin") return 4;
    return 0;
}

void files::Load_Outside_Files(TForm_MAIN& f, const std::vector<std::string>& paths) {
    // One load per type, in the order the types first appear, as one choice of the dialog
    // takes one filter; a file of no software type is said and left out.
    std::vector<OpenFileResult> runs;
    for (const std::string& path : paths) {
        const int index = filter_index_for(path);
        if (index == 0) {
            f.StaticText_Status1.caption = f.Message_Cache[msg::kLoadFail];
            f.Memo1.add(path + ": not a software file (.bn, .bn2, .hx or .bin)");
            continue;
        }
        auto run = std::find_if(runs.begin(), runs.end(),
                                [&](const OpenFileResult& r) { return r.filter_index == index; });
        if (run == runs.end()) {
            runs.push_back(OpenFileResult{.files = {}, .filter_index = index});
            run = std::prev(runs.end());
        }
        run->files.push_back(path);
    }
    for (const OpenFileResult& run : runs) {
        begin_load(f);
        load_chosen(f, run);
    }
}

// The time shown covers all of Function_Load, including the wait in the open dialog and in message
// boxes, and appears after a cancel too.
void TForm_MAIN::Button_LoadFileClick() {
    StaticText_ProgramTime.caption.clear();
    const std::uint64_t start = clock.now_ms();
    Function_Load();
    StaticText_ProgramTime.caption = std::to_string(clock.now_ms() - start) + " ms";
}

void TForm_MAIN::Function_Load() {
    begin_load(*this);
    const auto chosen = dialogs.open_file({.title = "",
                                           .filter = OpenDialog1.filter,
                                           .filter_index = OpenDialog1.filter_index,
                                           .initial_dir = OpenDialog1.initial_dir,
                                           .multi_select = OpenDialog1.multi_select});
    if (!chosen || chosen->files.empty()) {
        StaticText_Status1.caption = Message_Cache[msg::kLoadCancel];
        Memo1.add(Message_Cache[msg::kLoadCancel]);
        if (Edition == kEditionCustomer) {
            dialogs.message_box(BoxKind::Information, "Kadexa", Message_Cache[msg::kLoadCancel],
                                BoxButtons::Ok);
        }
        if (!Software_Loaded) Show_Step(Panel_STEP2);
        Button_LoadFile.enabled = true;
        Button_Cus_LoadFile.enabled = true;
        return;
    }
    load_chosen(*this, *chosen);
}

}  // namespace kadexa
