/*
 * Builds the folder tree as a flat vector whose nodes refer to each other by index, and walks it
 * up, down and in display order. A parent is stored before its children, so parent indices fall on
 * the way up and path_of ends at node 0.
 */
#include "core/ui/folder_tree.h"

#include <algorithm>

namespace kadexa::ui {

std::vector<std::string> FolderTree::path_of(std::size_t node) const {
    std::vector<std::string> path;
    for (std::size_t n = node; n != 0 && n < nodes.size(); n = nodes[n].parent) {
        path.push_back(nodes[n].text);
    }
    std::reverse(path.begin(), path.end());
    return path;
}

std::optional<std::size_t> FolderTree::child(std::size_t node, const std::string& text) const {
    if (node >= nodes.size()) return std::nullopt;
    for (std::size_t c : nodes[node].children) {
        if (nodes[c].text == text) return c;
    }
    return std::nullopt;
}

std::size_t FolderTree::find_deepest(std::span<const std::string> path) const {
    // With no match, even on the first level, the answer is the root, so a vanished folder still
    // yields a valid selection.
    std::size_t at = 0;
    for (const std::string& text : path) {
        const auto c = child(at, text);
        if (!c) break;
        at = *c;
    }
    return at;
}

std::vector<std::size_t> FolderTree::preorder() const {
    std::vector<std::size_t> order;
    if (nodes.empty()) return order;
    std::vector<std::size_t> stack{0};
    while (!stack.empty()) {
        const std::size_t n = stack.back();
        stack.pop_back();
        order.push_back(n);
        const auto& kids = nodes[n].children;
        // Children go on the stack in reverse so that the first is popped first: items A\B and C
        // give ROOT, A, B, C.
        stack.insert(stack.end(), kids.rbegin(), kids.rend());
    }
    return order;
}

FolderTree build_folder_tree(std::span<const FAT_ShowItem> items) {
    FolderTree t;
    t.nodes.push_back({kRootText, 0, 0, {}});
    for (const FAT_ShowItem& item : items) {
        std::size_t at = 0;
        for (std::size_t k = 0; k < item.Levels && k < kMaxLevels; ++k) {
            if (const auto c = t.child(at, item.Path[k])) {
                at = *c;
                continue;
            }
            const std::size_t n = t.nodes.size();
            // push_back may move the nodes, so the parent is reached again by index afterwards and
            // no reference is held across it.
            t.nodes.push_back({item.Path[k], at, static_cast<int>(k + 1), {}});
            t.nodes[at].children.push_back(n);
            at = n;
        }
    }
    return t;
}

}  // namespace kadexa::ui
