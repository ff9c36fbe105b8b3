// BMWProgData_Show_Progress: the update group while a data set's units are written, its bar
// and the time left on both time labels.
#include <algorithm>

#include "core/bmw/bmw_time_left.h"
#include "core/fs6/fs6_install_state.h"
#include "core/window/tform_main.h"

namespace kadexa {

void TForm_MAIN::BMWProgData_Show_Progress() {
    const bool small = Screen.height <= bmw::kSmallScreenHeight;
    const bmw::TimeLeftText left = bmw::time_left_text(
        bmw::time_left_ms(fs6_install().Bundle_Units_Done, fs6_install().Bundle_Units_Total),
        Language, small);
    Label_show_program_time.caption = left.label;
    bmw_factory_show_program_time.caption = left.factory_label;
    // The small screen's copy of the update line drops the time with the label.
    if (small) Label15.caption = BMWP_note2.caption + left.label;

    // A bar past its maximum would not move at all, so a count past the total fills it.
    const int max = std::max(ProgressBar_BMW_DATA.max, 0);
    const std::uint64_t share = fs6_install().Bundle_Units_Total == 0
                                    ? static_cast<std::uint64_t>(max)
                                    : std::uint64_t{fs6_install().Bundle_Units_Done} *
                                          static_cast<std::uint64_t>(max) /
                                          fs6_install().Bundle_Units_Total;
    ProgressBar_BMW_DATA.position = static_cast<int>(std::min<std::uint64_t>(share, max));
}

}  // namespace kadexa
