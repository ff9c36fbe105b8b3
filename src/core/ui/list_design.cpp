// The looks both software lists and trees start with: three report columns, the right-aligned
// space column, and the trees' indent. The edition's layout may narrow the columns afterwards.
#include "core/tform_main.h"

namespace kadexa {

void TForm_MAIN::Software_Lists_Design() {
    for (ListView* list : {&ListView_FAT_OUT, &ListView_FAT_IN}) {
        list->columns = {{"Vehicle brand", 200}, {"Version information", 200}, {"Space", 90, true}};
        list->checkboxes = false;
    }
    for (TreeView* tree : {&TreeView_FAT_OUT, &TreeView_FAT_IN}) tree->indent = 19;
}

}  // namespace kadexa
