// Cell access of the string grid, growing it on demand; the selection of lists and trees.
#include "core/app/controls.h"

namespace kadexa {

// Stores grid text in rows that grow only when written, so rows can differ in length, and reading
// outside them gives an empty string. The selection helpers scan the flags held in the rows and
// nodes themselves.
void StringGrid::set_cell(int col, int row, std::string text) {
    if (col < 0 || row < 0) return;
    if (static_cast<int>(cells.size()) <= row) cells.resize(static_cast<std::size_t>(row) + 1);
    auto& r = cells[static_cast<std::size_t>(row)];
    // Only this row is lengthened: set_cell(3, 2, t) on an empty grid makes three rows, the first
    // two empty and the last four cells long.
    if (static_cast<int>(r.size()) <= col) r.resize(static_cast<std::size_t>(col) + 1);
    r[static_cast<std::size_t>(col)] = std::move(text);
}

std::string StringGrid::cell(int col, int row) const {
    if (row < 0 || col < 0 || row >= static_cast<int>(cells.size())) return {};
    const auto& r = cells[static_cast<std::size_t>(row)];
    return col < static_cast<int>(r.size()) ? r[static_cast<std::size_t>(col)] : std::string{};
}

int ListView::selected_count() const {
    int n = 0;
    for (const ListItem& row : items) n += row.selected ? 1 : 0;
    return n;
}

int TreeView::selected_index() const {
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].selected) return static_cast<int>(i);
    return -1;
}

}  // namespace kadexa
