// Stand-in until the download service: its timers return at once, and the version check does
// nothing.
#include "core/tform_main.h"

namespace kadexa {

void TForm_MAIN::Timer_downloadTimer() {
    if (Closing) return;
}

void TForm_MAIN::Timer_download_checkTimer() {
    if (Closing) return;
}

void TForm_MAIN::check_is_newest_version() {}

}  // namespace kadexa
