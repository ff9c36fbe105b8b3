// The bounded walk over the directory tree. An explicit stack instead of recursion, and a
// seen mark per node, so neither a deep tree nor a loop can run away.
#include "core/fs6/tree_walk.h"

namespace kadexa::fs6 {

namespace {

// Lists the directory tree from a stack of open directories, each Level holding the child to visit
// next. A round of the loop either takes one child, opening a new Level if it is a directory, or
// closes a finished Level and compares its child count. A bad link is noted as a fault and ends
// only that sibling chain; the levels above carry on.
struct Level {
    std::uint32_t dir;
    std::uint32_t next;   // the child to visit next, 0 = done
    std::uint32_t count;  // children visited so far
    std::string path;
};

std::string join(const std::string& path, std::string_view level) {
    return path.empty() ? std::string(level) : path + "\\" + std::string(level);
}

}  // namespace

TreeWalk walk_tree(const Tables& t) {
    TreeWalk w;
    if (t.Dir.empty()) return w;
    std::vector<bool> seen(t.M(), false);
    // The root counts as met from the start, so a link back to node 0 is reported as a repeat.
    seen[0] = true;
    std::vector<Level> stack{{0, t.root().FirstChild, 0, ""}};
    const auto finish = [&](const Level& l) {
        // A chain cut short by a bad link also ends here, so one broken link can give a second
        // fault about the count.
        if (l.count != t.Dir[l.dir].ChildCount)
            w.faults.push_back("node " + std::to_string(l.dir) + " counts " +
                               std::to_string(t.Dir[l.dir].ChildCount) + " children, holds " +
                               std::to_string(l.count));
    };
    while (!stack.empty()) {
        Level& l = stack.back();
        const std::uint32_t id = l.next;
        if (id == 0) {
            finish(l);
            stack.pop_back();
            continue;
        }
        const std::string where = "children of node " + std::to_string(l.dir);
        // Must precede the seen test, which indexes by id.
        if (id >= t.M()) {
            w.faults.push_back(where + " link past the table to " + std::to_string(id));
            l.next = 0;
            continue;
        }
        if (seen[id]) {
            w.faults.push_back(where + " meet node " + std::to_string(id) + " again");
            l.next = 0;
            continue;
        }
        const KDX6_DirTable& e = t.Dir[id];
        const Kind k = kind_of(e);
        if (k == kFree || k == kRoot) {
            w.faults.push_back(where + " link to unused node " + std::to_string(id));
            l.next = 0;
            continue;
        }
        seen[id] = true;
        // A wrong parent is only reported: the node is still listed, under the directory it was
        // found in, and its children are walked.
        if (e.ParentID != l.dir)
            w.faults.push_back("node " + std::to_string(id) + " names parent " +
                               std::to_string(e.ParentID) + " but lies under " +
                               std::to_string(l.dir));
        const std::uint32_t depth = static_cast<std::uint32_t>(stack.size());
        w.nodes.push_back({id, l.dir, depth, l.path});
        // l refers into the stack and the push_back below may move it, so both updates have to be
        // done before that.
        l.next = e.NextID;
        l.count += 1;
        if (k == kDirectory) {
            std::string path = join(l.path, node_name(e));
            stack.push_back({id, e.FirstChild, 0, std::move(path)});
        }
    }
    return w;
}

}  // namespace kadexa::fs6
