// The looks the software lists, the print tab's list and their trees start with: three report
// columns, the right-aligned space column, and the trees' indent. The edition's layout may
// narrow the software lists' columns afterwards.
#include "core/window/tform_main.h"

namespace kadexa {

void TForm_MAIN::Software_Lists_Design() {
    for (ListView* list : {&ListView_FAT_OUT, &ListView_FAT_IN}) {
        list->columns = {{"Vehicle brand", 200}, {"Version information", 200}, {"Space", 90, true}};
        list->checkboxes = false;
    }
    ListView_FAT_PrintScreen.columns = {
        {"Vehicle brand", 250}, {"Version information", 300}, {"Space", 90, true}};
    ListView_FAT_PrintScreen.checkboxes = false;
    for (TreeView* tree : {&TreeView_FAT_OUT, &TreeView_FAT_IN, &TreeView_FAT_PrintScreen})
        tree->indent = 19;
}

}  // namespace kadexa
