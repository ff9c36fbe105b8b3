// The download list's grid as the window opens: six columns, a fixed first column and
// header row, five rows until the poll needs more.
#include "core/window/tform_main.h"

namespace kadexa {

namespace {

constexpr std::uint32_t kCream = 0xFFFBF0;

}  // namespace

void TForm_MAIN::Download_List_Design() {
    StringGrid& g = StringGrid1;
    g.col_count = 6;
    g.row_count = 5;
    g.fixed_cols = g.fixed_rows = 1;
    g.col_widths = {64, 86, 302, 126, 199, 494};
    g.colour = kCream;
    g.hint = "Double Click";
    Label_debug_info1.caption = "STOP";
}

}  // namespace kadexa
