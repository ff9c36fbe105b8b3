// Stand-in until the automatic-update station: its timer returns at once.
#include "core/tform_main.h"

namespace kadexa {

void TForm_MAIN::Timer2Timer() {
    if (Closing) return;
}

}  // namespace kadexa
