// Timers of the download service: the list poll, the watchdog and the auto-update driver.
#include "core/tform_main.h"

namespace kadexa {

void TForm_MAIN::Timer2Timer() {
    if (Closing) return;
}

void TForm_MAIN::Timer_downloadTimer() {
    if (Closing) return;
}

void TForm_MAIN::Timer_download_checkTimer() {
    if (Closing) return;
}

void TForm_MAIN::check_is_newest_version() {}

void TForm_MAIN::Order_Clean_Count() {}

}  // namespace kadexa
