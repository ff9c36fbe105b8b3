// Detection entry point. Until discovery lands, no port is probed and nothing is found.
#include "core/tform_main.h"

namespace kadexa {

bool TForm_MAIN::Function_Detect() {
    Detect_Done = false;
    Device_Connected = false;
    UI_Device_status(Message_Cache[26], kRed);
    Detect_Done = true;
    return false;
}

}  // namespace kadexa
