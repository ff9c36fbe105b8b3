// Stand-in until the BMW programming-data installer has its own panel: detection's states
// show their text on the installer panel, red when nothing was found.
#include "core/tform_main.h"

namespace kadexa {

void TForm_MAIN::BMWProgData_UI(int state, const std::string& text) {
    Panel_BMWProgData_1.caption = text;
    Panel_BMWProgData_1.font_colour = state == 3 ? kRed : kBlue;
}

}  // namespace kadexa
