// The format, re-initialise and free space check commands of a generation-6 card.
#include "core/fs6/fs6_tables.h"
#include "core/fs6/fs6_texts.h"
#include "core/fs6/uat_rebuild.h"
#include "core/window/tform_main.h"

namespace kadexa {

namespace {

// Formats a card on the user's yes: one button rebuilds and writes both tables of a generation-6
// card, and the re-initialise button picks the work by generation and reuses the first for
// generation 6.
bool Asked_Yes(TForm_MAIN& f) {
    return f.dialogs.message_box(BoxKind::Information, "Kadexa", fs6::kReInitializeQuestion,
                                 BoxButtons::YesNo) == BoxAnswer::Yes;
}

// A card whose directory is intact loses no file to a wrong allocation table: the rebuild is
// offered first, and the format only when it is declined.
bool Rebuild_Taken(TForm_MAIN& f) {
    if (!f.Device_Connected || !fs6::rebuild_repairs(f.KDX6_Tables)) return false;
    if (f.dialogs.message_box(BoxKind::Confirmation, "Kadexa", fs6::kRebuildQuestion,
                              BoxButtons::YesNo) != BoxAnswer::Yes)
        return false;
    f.Main_Window.enabled = false;
    f.KDX6_Rebuild_alloc_table();
    f.Main_Window.enabled = true;
    return true;
}

}  // namespace

void TForm_MAIN::Button_FormatClick() {
    if (Device_Generation != Generation::KDX6) return;
    if (!Asked_Yes(*this)) return;
    const fs6::Layout l = fs6::layout_for(KDX6_N_max);
    if (!fs6::mountable(KDX6_N_max, l)) {
        // A refused card is too large or too small: with one allocation unit the tables take 5
        // units, so 5 or fewer is too small.
        const std::string why = l.dir_items > fs6::kMaxDirItems ? fs6::too_large_text(l.dir_items)
                                                                : fs6::too_small_text(KDX6_N_max);
        Memo1.add(why);
        dialogs.message_box(BoxKind::Warning, "Kadexa", why, BoxButtons::Ok);
        return;
    }
    Format_KDX6FS();
    // Needs the tables Format_KDX6FS has just sized, and must fill the nodes before the next call
    // encodes them.
    KDX6_Initialize_central_directory_table();
    KDX6_Write_FAT_Central_Directory_Table();
    write_LOGOClick();
    KDX6_Mount_Refused = false;
    KDX6_Build_FAT_OUT_UI();
    ItemFAT_OUT();
}

void TForm_MAIN::Button_ReInitializeClick() {
    if (Device_Generation == Generation::KDX6 && Rebuild_Taken(*this)) return;
    if (!Asked_Yes(*this)) return;
    Main_Window.enabled = false;
    if (Device_Generation == Generation::KDX5)
        write_LOGOClick();
    else if (Device_Generation == Generation::KDX6)
        Button_FormatClick();
    Main_Window.enabled = true;
}

void TForm_MAIN::Button_KDX6_FAT_Match_UATClick() {
    KDX6_Match_check_free_space();
}

}  // namespace kadexa
