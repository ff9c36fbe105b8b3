// A software list's rows in the view model: the three shown columns and the hidden key
// behind them, the keys of the selected rows, selecting every row or none, and moving a
// tree's selection to its top.
// Example: show_rows(ListView_FAT_IN, rows); auto keys = selected_keys(ListView_FAT_IN);
#pragma once

#include <string>
#include <vector>

#include "core/app/controls.h"
#include "core/ui/folder_list.h"

namespace kadexa::ui {

// Replaces the rows; none is selected or has the focus.
void show_rows(ListView& list, const std::vector<ListRow>& rows);

// The folder or item key of a row; empty for a row without one.
[[nodiscard]] std::string row_key(const ListItem& row);

// The keys of the selected rows, in row order.
[[nodiscard]] std::vector<std::string> selected_keys(const ListView& list);

// Selects every row, or none; true when that changed any row.
bool select_all(ListView& list, bool selected);

// What the selected rows are, for a question about them: one line per row, its name and
// version, at most limit lines and then how many more there are.
[[nodiscard]] std::string selected_row_names(const ListView& list, std::size_t limit);

// The tree's selection moves up to the top-level node above it, so that the list shows what a
// programming run took from it.
void select_top_node(TreeView& tree);

}  // namespace kadexa::ui
