// Stand-in until the generation-6 catalogue view: the tree is not shown in the lists yet.
#include "core/tform_main.h"

namespace kadexa {

bool TForm_MAIN::KDX6_Build_FAT_OUT_UI() {
    return true;
}

}  // namespace kadexa
