// A folder tree as the nodes of a tree view (display order, all expanded, each node's data its
// index in the tree), and the view's selected folder read back as a path or set by index.
// Example: view.nodes = tree_view_nodes(tree); select_folder(view, tree.find_deepest(path));
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/app/controls.h"
#include "core/ui/folder_tree.h"

namespace kadexa::ui {

[[nodiscard]] std::vector<TreeNode> tree_view_nodes(const FolderTree& tree);

// The texts of the selected node and its ancestors below the root, from level 1 down; empty
// when the root or nothing is selected.
[[nodiscard]] std::vector<std::string> selected_folder_path(const TreeView& view);

// Selects the one node whose data is folder; nothing stays selected when none is.
void select_folder(TreeView& view, std::size_t folder);

}  // namespace kadexa::ui
