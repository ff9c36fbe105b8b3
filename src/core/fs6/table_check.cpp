// The tables' consistency check. Each unit gets one owner as the chains are walked; meeting
// an owned unit again is a loop (same chain) or a shared unit (another chain), and the walk
// stops there instead of running on along the other chain.
#include "core/fs6/table_check.h"

#include "core/fs6/tree_walk.h"

namespace kadexa::fs6 {

namespace {

// Checks the tables by letting one walker claim units chain after chain, then comparing the
// directory nodes with the tree and the free-entry list. The walker's owner list is shared by all
// the walks, so a clash is reported against the chain that claimed the unit first: the directory,
// allocation-table and free chains go before the files. Units without an owner can be counted as
// lost only after the last walk. Problems do not end the check; they collect as findings in one
// TableCheck.
class ChainWalker {
public:
    ChainWalker(const Tables& t, TableCheck& c) : t_(t), c_(c), owner_(t.N, 0) {
        names_.emplace_back();
    }

    // Walks the chain from head (unit 0 only for the directory chain) and checks its length.
    void walk(const std::string& name, std::uint32_t head, std::uint32_t expected,
              bool head_may_be_zero = false) {
        // The name's index serves as the owner tag. The constructor filled index 0 with an empty
        // name, so real tags start at 1 and 0 can mean unowned.
        names_.push_back(name);
        const auto tag = static_cast<std::uint32_t>(names_.size() - 1);
        std::uint32_t n = 0;
        bool first = head_may_be_zero;
        // A link of 0 ends a chain, yet the directory chain starts at unit 0; first lets that one
        // visit through. Links 0, 1, 2, 0 thus count three units. Each completed step claims an
        // unowned unit, so the walk takes at most N steps.
        for (std::uint32_t u = head; u != 0 || first; u = t_.UnitAllocTable[u], first = false) {
            // Must come before owner_ and the link table are indexed with u. This and the next two
            // tests return early, so a broken chain gives one finding and no length finding on
            // top.
            if (u >= t_.N) {
                add(FindingKind::link, name + " links past the card to " + std::to_string(u));
                return;
            }
            if (owner_[u] == tag) {
                add(FindingKind::cycle, name + " loops back to unit " + std::to_string(u));
                return;
            }
            if (owner_[u] != 0) {
                add(FindingKind::shared_unit, "unit " + std::to_string(u) + " is in " + name +
                                                  " and in " + names_[owner_[u]]);
                return;
            }
            owner_[u] = tag;
            ++n;
        }
        if (n != expected)
            add(FindingKind::chain_length, name + " holds " + std::to_string(n) +
                                               " units but counts " + std::to_string(expected));
    }

    std::uint32_t lost_data_units() const {
        std::uint32_t lost = 0;
        // Data units run from D up to N - T - 1; adding T to u avoids an unsigned wrap from the
        // subtraction. With N 100, D 2 and T 1 that is 2 to 98. Units behind the point where a
        // walk stopped count as lost too, unless another chain claimed them.
        for (std::uint32_t u = t_.D(); u + t_.T() < t_.N; ++u) lost += owner_[u] == 0;
        return lost;
    }

    void add(FindingKind k, std::string text) { c_.findings.push_back({k, std::move(text)}); }

private:
    const Tables& t_;
    TableCheck& c_;
    std::vector<std::uint32_t> owner_;  // index into names_, 0 = none
    std::vector<std::string> names_;
};

void check_nodes(const Tables& t, const TreeWalk& w, TableCheck& c) {
    std::vector<bool> in_tree(t.M(), false);
    // The root is marked by hand, so the result does not depend on the walk listing it.
    in_tree[0] = true;
    for (const TreeNode& n : w.nodes) in_tree[n.id] = true;
    std::uint32_t used = 0;
    for (std::uint32_t id = 0; id < t.M(); ++id) {
        if (kind_of(t.Dir[id]) == kFree) continue;
        ++used;
        if (!in_tree[id])
            c.findings.push_back({FindingKind::tree,
                                  "node " + std::to_string(id) + " is in use but not in the tree"});
    }
    if (used != t.root().UsedNodes)
        c.findings.push_back(
            {FindingKind::tree, "the root counts " + std::to_string(t.root().UsedNodes) +
                                    " nodes in use, the table holds " + std::to_string(used)});
    std::uint32_t id = t.root().FreeNodeHead;
    for (std::uint32_t steps = 0; id != 0; ++steps, id = t.Dir[id].NextID) {
        // The range test comes first because the kind test indexes Dir. The step limit ends a list
        // that loops through free entries.
        if (id >= t.M() || kind_of(t.Dir[id]) != kFree || steps >= t.M()) {
            c.findings.push_back(
                {FindingKind::tree, "the free-entry list is broken at node " + std::to_string(id)});
            break;
        }
    }
}

}  // namespace

FreeCount count_free_units(const Tables& t) {
    FreeCount f;
    // Reads the root entry, so Dir must not be empty; check_tables tests that first.
    for (std::uint32_t u = t.root().FreeUnitHead; u != 0; u = t.UnitAllocTable[u]) {
        if (u >= t.N) {
            f.broken = true;
            break;
        }
        // A loop-free chain cannot hold more than N units, so with N 100 a loop is stopped at a
        // count of 101.
        if (++f.count > t.N) {
            f.overflow = true;
            break;
        }
    }
    return f;
}

TableCheck check_tables(const Tables& t) {
    TableCheck c;
    // Without entries there is no root to read; the result has no findings, so sound() is true.
    if (t.Dir.empty()) return c;
    c.free = count_free_units(t);
    c.free_expected = t.root().FreeUnitCount;
    if (c.free.overflow || c.free.broken || c.free.count != c.free_expected)
        c.findings.push_back(
            {FindingKind::free_count, "the free chain counts " + std::to_string(c.free.count) +
                                          (c.free.overflow ? "+" : "") + " units, the root says " +
                                          std::to_string(c.free_expected)});
    ChainWalker chains(t, c);
    chains.walk("the directory chain", 0, t.D(), true);
    chains.walk("the allocation-table chain", t.N - t.T(), t.T());
    // Walked again although already counted: this pass claims the units, which exposes files that
    // use free units and keeps free units out of the lost count.
    chains.walk("the free chain", t.root().FreeUnitHead, t.root().FreeUnitCount);
    const TreeWalk w = walk_tree(t);
    for (const std::string& f : w.faults) c.findings.push_back({FindingKind::tree, f});
    for (const TreeNode& n : w.nodes) {
        const KDX6_DirTable& e = t.Dir[n.id];
        if (kind_of(e) != kFile) continue;
        ++c.files;
        // An empty file has no chain to walk. Both fields must be 0: a count of 0 with FirstUnit 9
        // is still walked, and so is a count of 3 with FirstUnit 0, which holds 0 units and is
        // reported.
        if (e.UnitCount == 0 && e.FirstUnit == 0) continue;
        chains.walk("the chain of node " + std::to_string(n.id), e.FirstUnit, e.UnitCount);
    }
    check_nodes(t, w, c);
    if (const std::uint32_t lost = chains.lost_data_units(); lost > 0)
        c.findings.push_back(
            {FindingKind::lost_units, std::to_string(lost) + " data units are in no chain"});
    return c;
}

std::vector<std::string> shared_unit_texts(const Tables& t) {
    std::vector<std::string> out;
    for (Finding& f : check_tables(t).findings)
        if (f.kind == FindingKind::shared_unit) out.push_back(std::move(f.text));
    return out;
}

const char* finding_kind_name(FindingKind k) {
    switch (k) {
        case FindingKind::free_count:
            return "free_count";
        case FindingKind::chain_length:
            return "chain_length";
        case FindingKind::link:
            return "link";
        case FindingKind::cycle:
            return "cycle";
        case FindingKind::shared_unit:
            return "shared_unit";
        case FindingKind::tree:
            return "tree";
        case FindingKind::lost_units:
            return "lost_units";
    }
    // Reached only by a value outside the enumerators; the switch has no default.
    return "";
}

}  // namespace kadexa::fs6
