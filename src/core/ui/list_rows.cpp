#include "core/ui/list_rows.h"

namespace kadexa::ui {

namespace {

constexpr std::size_t kKeyColumn = 2;  // sub-item 2, after the version and space columns

}  // namespace

void show_rows(ListView& list, const std::vector<ListRow>& rows) {
    list.clear();
    for (const ListRow& row : rows)
        list.items.push_back(
            {.caption = row.caption, .sub_items = {row.version, row.space, row.key}});
}

std::string row_key(const ListItem& row) {
    return kKeyColumn < row.sub_items.size() ? row.sub_items[kKeyColumn] : std::string();
}

std::vector<std::string> selected_keys(const ListView& list) {
    std::vector<std::string> keys;
    for (const ListItem& row : list.items)
        if (row.selected) keys.push_back(row_key(row));
    return keys;
}

bool select_all(ListView& list, bool selected) {
    bool changed = false;
    for (ListItem& row : list.items) {
        changed = changed || row.selected != selected;
        row.selected = selected;
    }
    return changed;
}

std::string selected_row_names(const ListView& list, std::size_t limit) {
    std::string names;
    std::size_t shown = 0, more = 0;
    for (const ListItem& row : list.items) {
        if (!row.selected) continue;
        if (shown == limit) {
            ++more;
            continue;
        }
        if (!names.empty()) names += "\n";
        names += row.caption;
        if (!row.sub_items.empty() && !row.sub_items[0].empty()) names += " " + row.sub_items[0];
        while (!names.empty() && names.back() == ' ') names.pop_back();
        ++shown;
    }
    if (more > 0) names += "\n... " + std::to_string(more) + " more";
    return names;
}

void select_top_node(TreeView& tree) {
    for (std::size_t i = 0; i < tree.nodes.size(); ++i) {
        if (!tree.nodes[i].selected) continue;
        tree.nodes[i].selected = false;
        // Walks back to the nearest earlier level 0 node: with levels 0, 1, 2 and the last one
        // selected, root goes 2, 1, 0.
        std::size_t root = i;
        while (root > 0 && tree.nodes[root].level > 0) --root;
        tree.nodes[root].selected = true;
        return;
    }
}

}  // namespace kadexa::ui
