// The loaded-software tree and list, until the lists take this over: emptied only, as
// ItemFAT_OUT is until then.
#include "core/tform_main.h"

namespace kadexa {

void TForm_MAIN::ItemFAT_IN() {
    TreeView_FAT_IN.clear();
    ListView_FAT_IN.clear();
}

}  // namespace kadexa
