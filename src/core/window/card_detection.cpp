// The window's detection door: a card found afresh whose last write job was cut is offered
// its recovery before anything else is done with it.
#include "core/commands/journal_recovery.h"
#include "core/window/tform_main.h"

namespace kadexa {

void TForm_MAIN::Button_detect_deviceClick() {
    const bool fresh = !Device_Connected;
    Function_Detect();
    // A cut catalogue may keep the card from counting as connected: its serial is known.
    if (fresh && !Device_SN_Text.empty()) commands::offer_recovery(*this);
}

}  // namespace kadexa
