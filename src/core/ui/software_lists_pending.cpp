// Stand-in until the software lists and trees are built: ItemFAT_OUT and ItemFAT_IN only
// empty the tree and the list of their panel, with no rows from the catalogues, and the IN
// clean-up after a FAT read keeps every entry.
#include "core/tform_main.h"

namespace kadexa {

void TForm_MAIN::ItemFAT_OUT() {
    TreeView_FAT_OUT.clear();
    ListView_FAT_OUT.clear();
}

void TForm_MAIN::ItemFAT_IN() {
    TreeView_FAT_IN.clear();
    ListView_FAT_IN.clear();
}

void TForm_MAIN::Function_FatDelIN() {
    ItemFAT_IN();
}

}  // namespace kadexa
