// Emptying every software list at once: at window creation and when the cartridge goes. The
// loaded software goes with the IN list, and the items and space texts with their rows, so
// that nothing shown or kept outlives the data it names.
#include "core/catalogue/fat_record.h"
#include "core/window/tform_main.h"

namespace kadexa {

void TForm_MAIN::Clear_Software_Lists() {
    ListView_FAT_IN.clear();
    ListView_FAT_OUT.clear();
    ListView_FAT_PrintScreen.clear();
    TreeView_FAT_IN.clear();
    TreeView_FAT_OUT.clear();
    TreeView_FAT_PrintScreen.clear();
    for (StaticText* t :
         {&StaticText_FreeSpace, &StaticText_TotalUseSpace, &StaticText_TotalSelectSpace})
        t->caption.clear();
    ShowItems_OUT.clear();
    ShowItems_IN.clear();
    ShowCount_OUT = ShowCount_IN = OutUsedCount = 0;
    Folders_OUT = {};
    Folders_IN = {};
    FatCount_IN = 0;
    FatData_IN.clear();
    Load_Image.clear();
}

}  // namespace kadexa
