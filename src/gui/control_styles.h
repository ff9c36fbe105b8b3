// The look of particular controls beyond what the view model holds: headings, fixed-pitch
// logs, minimum widths, password fields, notes. Looked up by control name; unknown names get the
// plain style.
#pragma once

#include <string_view>

namespace kadexa::gui {

struct ControlStyle {
    std::string_view name;
    bool bold = false;
    int size_delta = 0;  // points added to the font size
    bool monospace = false;
    int min_width = 0;    // pixels; 0: the widget's own
    bool secret = false;  // an edit that shows what is typed as "*"
    bool wraps = false;   // a memo holding a note rather than a log: long lines wrap
};

ControlStyle style_for(std::string_view name);

}  // namespace kadexa::gui
