// Style rows: the step headings, the status line, the list titles, the traffic log and the
// station's labels, password field and waiting note.
#include "gui/control_styles.h"

#include <array>

namespace kadexa::gui {

namespace {

// Minimum widths in pixels; style_for() only hands them out, and the view that asks applies them.
constexpr int kStepTitleWidth = 140;
constexpr int kStepBarWidth = 220;
constexpr int kStationLabelWidth = 90;

// The rows are filled by position, in the order name, bold, size_delta, monospace, min_width,
// secret, wraps, and fields left off the end keep their defaults. The Memo3 row spells out four
// defaults just to reach wraps. Reordering the fields of ControlStyle would shift these values
// without a compile error in many cases.
constexpr std::array kStyles = {
    ControlStyle{"Label_STEP1", true, 3, false, kStepTitleWidth},
    ControlStyle{"Label_STEP2", true, 3, false, kStepTitleWidth},
    ControlStyle{"Label_STEP3", true, 3, false, kStepTitleWidth},
    ControlStyle{"Label_STEP4", true, 3, false, kStepTitleWidth},
    ControlStyle{"StaticText_STEP1", true},
    ControlStyle{"StaticText_STEP2", true},
    ControlStyle{"StaticText_STEP3", true},
    ControlStyle{"StaticText_STEP4", true},
    ControlStyle{"ProgressBar2", false, 0, false, kStepBarWidth},
    ControlStyle{"ProgressBar3", false, 0, false, kStepBarWidth},
    ControlStyle{"ProgressBar_PROG", false, 0, false, kStepBarWidth},
    ControlStyle{"ProgressBar_CHECK", false, 0, false, kStepBarWidth},
    ControlStyle{"StaticText_Status1", true, 1},
    ControlStyle{"Label_OUT", true},
    ControlStyle{"Label_IN", true},
    ControlStyle{"Memo2", false, 0, true},
    ControlStyle{"Label6", false, 0, false, kStationLabelWidth},
    ControlStyle{"Label7", false, 0, false, kStationLabelWidth},
    ControlStyle{"MaskEdit1", false, 0, false, 0, true},
    ControlStyle{"Label8", false, 0, false, kStationLabelWidth},
    ControlStyle{"Label9", false, 0, false, kStationLabelWidth},
    ControlStyle{"Memo3", false, 0, false, 0, false, true},
};

}  // namespace

// The first row with an exactly equal name wins, so a second row for the same name would have no
// effect.
ControlStyle style_for(std::string_view name) {
    for (const ControlStyle& s : kStyles)
        if (s.name == name) return s;
    // The returned name is a view of the caller's text, which must outlive the style.
    return ControlStyle{name};
}

}  // namespace kadexa::gui
