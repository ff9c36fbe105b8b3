// The busy indicator of a waiting exchange: "Please wait" and one to five ">" marks.
#include "core/tform_main.h"

namespace kadexa {

void TForm_MAIN::Advance_Busy_Indicator() {
    if (++Busy_Step > 4) Busy_Step = 0;
    Busy_Marks.assign(Busy_Step + 1u, '>');
    StaticText_Status2.caption = Message_Cache[23] + Busy_Marks;
}

}  // namespace kadexa
