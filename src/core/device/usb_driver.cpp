// The USB-serial driver check of one older system; never needed on this platform.
#include "core/tform_main.h"

namespace kadexa {

bool TForm_MAIN::is_sp3_driver() {
    return false;
}

bool TForm_MAIN::change_usb_driver() {
    return false;
}

}  // namespace kadexa
