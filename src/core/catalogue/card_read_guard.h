// The frame around the catalogue's sector reads: the busy flag keeps device notices from
// starting a detection meanwhile, the raised priority keeps the transfer moving.
// Example: show_reading_wait(*this);
//          { CardReadGuard guard(*this); ok = Function_ReadSector(1, false); }
#pragma once

#include <string>

#include "core/window/tform_main.h"

namespace kadexa::catalogue {

// Raises the priority and sets Operation_Busy; on leaving, normal priority and the busy flag
// as it was, so a read inside a detection does not end the detection's own busy state.
class CardReadGuard {
public:
    explicit CardReadGuard(TForm_MAIN& form) : form_(form), was_busy_(form.Operation_Busy) {
        form_.Operation_Busy = true;
        form_.SetPriority(2);
    }
    ~CardReadGuard() {
        form_.SetPriority(1);
        form_.Operation_Busy = was_busy_;
    }
    CardReadGuard(const CardReadGuard&) = delete;
    CardReadGuard& operator=(const CardReadGuard&) = delete;

private:
    TForm_MAIN& form_;
    bool was_busy_;
};

// The phase line and the wait window show text with the bar at 10; the detail line empties.
inline void show_reading_wait(TForm_MAIN& form, const std::string& text) {
    form.StaticText_Status1.caption = text;
    form.StaticText_Status2.caption.clear();
    form.Form_Wait.Show();  // showing empties the label: the text goes in afterwards
    form.Form_Wait.Label_WaitInfo.caption = text;
    form.Form_Wait.ProgressBar_Wait.position = 10;
}

}  // namespace kadexa::catalogue
