// Rebuilds the installed-software tree and list from the card's catalogue.
#include "core/tform_main.h"

namespace kadexa {

void TForm_MAIN::ItemFAT_OUT() {
    TreeView_FAT_OUT.clear();
    ListView_FAT_OUT.clear();
}

}  // namespace kadexa
