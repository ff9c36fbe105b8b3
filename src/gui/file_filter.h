// The program's open-file filter text ("Name |*.a|Other |*.b;*.c") in Qt's form
// ("Name (*.a)", "Other (*.b *.c)"), one entry per filter, in the same order.
#pragma once

#include <string>
#include <vector>

namespace kadexa::gui {

// An empty text gives no filters; a trailing name without a pattern is dropped.
std::vector<std::string> qt_name_filters(const std::string& filter);

}  // namespace kadexa::gui
