/*
 * Carries a folder tree into the view's flat node list and reads the selection back from node
 * levels alone, so the path can be remembered before a rebuild replaces the indices.
 */
#include "core/ui/folder_view.h"

namespace kadexa::ui {

std::vector<TreeNode> tree_view_nodes(const FolderTree& tree) {
    std::vector<TreeNode> nodes;
    for (std::size_t n : tree.preorder()) {
        nodes.push_back({.text = tree.nodes[n].text,
                         .level = tree.nodes[n].level,
                         .selected = false,
                         .expanded = true,
                         .data = static_cast<long>(n)});
    }
    return nodes;
}

std::vector<std::string> selected_folder_path(const TreeView& view) {
    const int selected = view.selected_index();
    if (selected < 0) return {};
    std::vector<std::string> path;  // path[l] is the last node seen on level l
    for (int i = 0; i <= selected; ++i) {
        const TreeNode& node = view.nodes[static_cast<std::size_t>(i)];
        const std::size_t level = node.level < 0 ? 0 : static_cast<std::size_t>(node.level);
        if (level > path.size()) return {};  // a level skipped: not a tree
        // Cutting back to this level drops the previous sibling and all below it: after ROOT, A,
        // B, a level 1 node C leaves ROOT, C.
        path.resize(level);
        path.push_back(node.text);
    }
    path.erase(path.begin());  // the root
    return path;
}

void select_folder(TreeView& view, std::size_t folder) {
    for (TreeNode& node : view.nodes)
        node.selected = node.data >= 0 && static_cast<std::size_t>(node.data) == folder;
}

}  // namespace kadexa::ui
