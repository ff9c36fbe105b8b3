// Function_Load: the open dialog, each chosen file loaded, the lists and step panels updated,
// and the outcome on the status line, in the log and (customer edition) in a box.
#include <string>

#include "core/app/message_ids.h"
#include "core/catalogue/fat_record.h"
#include "core/files/load_reports.h"
#include "core/tform_main.h"

namespace kadexa {

// The time shown covers all of Function_Load, including the wait in the open dialog and in message
// boxes, and appears after a cancel too.
void TForm_MAIN::Button_LoadFileClick() {
    StaticText_ProgramTime.caption.clear();
    const std::uint64_t start = clock.now_ms();
    Function_Load();
    StaticText_ProgramTime.caption = std::to_string(clock.now_ms() - start) + " ms";
}

// Both load buttons stay disabled while a load runs. The cancel path and the normal end each
// enable them again, so a further early return must do the same.
void TForm_MAIN::Function_Load() {
    Button_LoadFile.enabled = false;
    Button_Cus_LoadFile.enabled = false;
    Memo1.add("");
    Memo1.font_colour = kBlack;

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
        // After an earlier successful load the current step panel is left as it is.
        if (!Software_Loaded) Show_Step(Panel_STEP2);
        Button_LoadFile.enabled = true;
        Button_Cus_LoadFile.enabled = true;
        return;
    }
    // Must be stored before the first load, because Function_LoadFromFile picks its reader from
    // OpenDialog1.filter_index.
    OpenDialog1.filter_index = chosen->filter_index;
    const int index = OpenDialog1.filter_index;
    const bool catalogue_files = index == 1 || index == 2;

    FatDirty = false;
    for (ProgressBar* bar : {&ProgressBar1, &ProgressBar_LOAD, &ProgressBar4, &ProgressBar_PROG,
                             &ProgressBar2, &ProgressBar_CHECK, &ProgressBar3}) {
        bar->position = 0;
    }

    int n = 0;
    if (catalogue_files) {
        // A file that fails does not stop the others: three files with one bad give n = 2, which
        // counts as success below.
        for (const std::string& f : chosen->files) n += Function_LoadFromFile(f) ? 1 : 0;
    } else {
        // Each plain image replaces Card_Image, so only the first chosen file is loaded.
        n = Function_LoadFromFile(chosen->files.front()) ? 1 : 0;
    }

    if (n > 0) {
        if (catalogue_files) {
            ItemFAT_IN();
        } else {
            // A plain image brings no catalogue entries, so those of earlier loads are dropped.
            // The count and the slots are cleared together, and before ItemFAT_IN runs, to keep
            // them in step.
            ListView_FAT_IN.clear();
            StaticText_TotalSelectSpace.caption.clear();
            FatCount_IN = 0;
            FatData_IN.clear();
            ItemFAT_IN();
            ItemFAT_OUT();
            for (Control* b : {&Button_Program, &Button_Verify, &Button_CHECK, &Button_Auto}) {
                b->enabled = true;
            }
        }
        files::set_load_bars(*this, 1, 1);
        StaticText_Status1.caption = Message_Cache[msg::kLoadOk];
        if (Edition == kEditionCustomer) {
            dialogs.message_box(BoxKind::Information, "Kadexa", Message_Cache[msg::kLoadOk],
                                BoxButtons::Ok);
        }
        // Not set back to false here when a later load fails or is cancelled; both of those paths
        // test it to decide whether to return to Panel_STEP2.
        Software_Loaded = true;
        Show_Step(Panel_STEP3);
        // Two of the three bars that set_load_bars has just filled start again from 0 for the next
        // step.
        ProgressBar_LOAD.position = 0;
        ProgressBar4.position = 0;
        Button_Copy2Card.enabled = true;
        Button1.enabled = true;
    } else {
        files::set_load_bars(*this, 0, 1);
        StaticText_Status1.caption = Message_Cache[msg::kLoadFail];
        if (Edition == kEditionCustomer) {
            dialogs.message_box(BoxKind::Error, "Kadexa", Message_Cache[msg::kLoadFail],
                                BoxButtons::Ok);
        }
        // The captions are reset only if nothing was loaded before; otherwise the earlier software
        // still counts as loaded.
        if (!Software_Loaded) {
            StaticText_Software_ID.caption.clear();
            Edit_FileName.caption.clear();
            StaticText_PROG_Size.caption = "00000000";
            StaticText_Checksum.caption = "00000000";
            Show_Step(Panel_STEP2);
        }
    }
    // Logged after a failure as well, then with a count of 0.
    Memo1.add(std::to_string(n) + " files load ok!!");
    Button_LoadFile.enabled = true;
    Button_Cus_LoadFile.enabled = true;
}

}  // namespace kadexa
