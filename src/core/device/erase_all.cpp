// "All Erase": every chip of the card erased, timed and reported. The button reads the card
// again after (window/erase_click.cpp).
#include "core/app/message_ids.h"
#include "core/link/protocol_constants.h"
#include "core/window/tform_main.h"

namespace kadexa {

// Erases one or both chips with the main window disabled and Operation_Busy set, then reports one
// time and one result for the whole run; the click handler reads the card again after success, or
// beeps three times and turns the memo red after failure.
bool TForm_MAIN::Function_Erase() {
    Main_Window.enabled = false;
    Operation_Busy = true;
    SetPriority(2);
    StaticText_AllTime.caption.clear();
    StaticText_ProgramTime.caption.clear();
    StaticText_VerifyTime.caption.clear();
    ProgressBar1.position = 0;
    Report_Phase(Message_Cache[msg::kErasing]);

    const std::uint64_t start = loop.now_ms();
    bool ok = Erase_Flash(0, Device_FirstChip);
    if (Device_TwoChips) {
        ProgressBar1.position = ProgressBar1.max / 2;
        // The erase call stands before ok so that the second chip is erased even when the first
        // failed; either failure makes the result false.
        ok = Erase_Flash(0, Device_SectorsPerChip) && ok;
    }
    ProgressBar1.position = ProgressBar1.max;
    StaticText_EraseTime.caption = std::to_string(loop.now_ms() - start) + " ms";
    Report_Result(Message_Cache[ok ? 32 : 33], ok);

    SetPriority(1);
    Operation_Busy = false;
    Main_Window.enabled = true;
    return ok;
}

}  // namespace kadexa
