// Stand-in until the software lists and trees are built: ItemFAT_OUT and ItemFAT_IN only
// empty the tree and the list of their panel, with no rows from the catalogues.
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

}  // namespace kadexa
