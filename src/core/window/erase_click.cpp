// The "All Erase" button: the erase, then the card's catalogue read again, from above both.
#include "core/window/tform_main.h"

namespace kadexa {

void TForm_MAIN::Button_EraseClick() {
    Memo1.clear();
    Last_Fault.clear();
    Memo2.clear();
    Memo1.font_colour = kBlack;
    if (Function_Erase()) {
        dialogs.beep();
        if (has_mapping_table(Device_Generation)) Function_Read_MAPPING_TABLE();
        Function_ReadFAT();
    } else {
        beep_times(dialogs, 3);
        Memo1.font_colour = kRed;
    }
}

}  // namespace kadexa
