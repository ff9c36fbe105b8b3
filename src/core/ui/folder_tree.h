// The folder tree of a software list: "ROOT" and below it the folder levels of the items, each
// folder once per parent, in the order the items name them; and the re-selection of a
// remembered folder after a rebuild.
// Example: FolderTree t = build_folder_tree(items); std::size_t sel = t.find_deepest(remembered);
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/ui/show_item.h"

namespace kadexa::ui {

inline constexpr const char* kRootText = "ROOT";

struct FolderNode {
    std::string text;
    std::size_t parent = 0;  // the root is its own parent
    int level = 0;           // 0 for "ROOT", 1 to 4 below
    std::vector<std::size_t> children;
};

struct FolderTree {
    std::vector<FolderNode> nodes;  // nodes[0] is "ROOT"

    // The folder path of a node: the texts below "ROOT" down to it (empty for the root).
    [[nodiscard]] std::vector<std::string> path_of(std::size_t node) const;
    // The child of node with this text, or nothing.
    [[nodiscard]] std::optional<std::size_t> child(std::size_t node, const std::string& text) const;
    // From "ROOT" down along path as far as children match: the deepest node reached.
    [[nodiscard]] std::size_t find_deepest(std::span<const std::string> path) const;
    // All nodes in display order (each node before its children, children in order).
    [[nodiscard]] std::vector<std::size_t> preorder() const;
};

[[nodiscard]] FolderTree build_folder_tree(std::span<const FAT_ShowItem> items);

}  // namespace kadexa::ui
