// Emptying every software list at once: at window creation and when the cartridge goes. The
// loaded software goes with the IN list, so that no row outlives the data it names.
#include "core/catalogue/fat_record.h"
#include "core/tform_main.h"

namespace kadexa {

void TForm_MAIN::Clear_Software_Lists() {
    ListView_FAT_IN.clear();
    ListView_FAT_OUT.clear();
    ListView_FAT_PrintScreen.clear();
    TreeView_FAT_IN.clear();
    TreeView_FAT_OUT.clear();
    TreeView_FAT_PrintScreen.clear();
    FatCount_IN = 0;
    FatData_IN.clear();
    Load_Image.clear();
}

}  // namespace kadexa
