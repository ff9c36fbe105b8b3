// The walk over the generation-6 directory tree: every node reachable from the root, depth
// first, each at most once. Pure; a sibling loop, a link past the table or a wrong parent
// is reported and not followed, so any table gives a finite walk.
// Example: for (const TreeNode& n : walk_tree(t).nodes) show(n.path, node_name(t.Dir[n.id]));
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/fs6/fs6_tables.h"

namespace kadexa::fs6 {

struct TreeNode {
    std::uint32_t id = 0;
    std::uint32_t parent = 0;
    std::uint32_t depth = 0;  // 1 for a child of the root
    std::string path;         // the directory levels above it, joined by "\\"
};

struct TreeWalk {
    std::vector<TreeNode> nodes;      // directories before their children, siblings in order
    std::vector<std::string> faults;  // what was found broken; empty for a sound tree
};

TreeWalk walk_tree(const Tables& t);

}  // namespace kadexa::fs6
