// The allocation table from the directory. Only the links inside each file's count are taken
// from the card's table; a file's last link, the free chain and the fixed entries are what an
// intact table holds, so a table half way between two states comes out as the directory's.
#include "core/fs6/uat_rebuild.h"

#include <algorithm>

#include "core/fs6/table_check.h"
#include "core/fs6/tree_walk.h"
#include "core/fs6/uat_table.h"

namespace kadexa::fs6 {

namespace {

UatRebuild refuse(RebuildRefusal r, std::uint32_t node, std::string why) {
    UatRebuild out;
    out.refusal = r;
    out.node = node;
    out.why = std::move(why);
    return out;
}

std::string node_text(std::uint32_t id) {
    return "node " + std::to_string(id);
}

// The units of node id's chain in order, each marked with its owner; a refusal on the first
// unit that cannot be the file's.
UatRebuild walk_file(const Tables& t, std::uint32_t id, std::vector<std::uint32_t>& owner,
                     std::vector<std::uint32_t>& units) {
    const KDX6_DirTable& e = t.Dir[id];
    units.clear();
    if ((e.UnitCount == 0) != (e.FirstUnit == 0))
        return refuse(RebuildRefusal::length, id,
                      node_text(id) + " counts " + std::to_string(e.UnitCount) +
                          " units from unit " + std::to_string(e.FirstUnit));
    std::uint32_t u = e.FirstUnit;
    for (std::uint32_t i = 0; i < e.UnitCount && u != 0; ++i) {
        const std::string at = node_text(id) + "'s chain ";
        if (u >= t.N)
            return refuse(RebuildRefusal::leaves_card, id,
                          at + "links past the card to " + std::to_string(u));
        if (!t.is_data_unit(u))
            return refuse(RebuildRefusal::crosses_tables, id,
                          at + "runs into the tables at unit " + std::to_string(u));
        if (owner[u] == id)
            return refuse(RebuildRefusal::loops, id,
                          at + "loops back to unit " + std::to_string(u));
        if (owner[u] != 0)
            return refuse(RebuildRefusal::shares_unit, id,
                          "unit " + std::to_string(u) + " is in the chains of " + node_text(id) +
                              " and " + node_text(owner[u]));
        owner[u] = id;
        units.push_back(u);
        u = t.UnitAllocTable[u];
    }
    return {};
}

void link_in_order(std::vector<std::uint32_t>& entries, std::span<const std::uint32_t> units) {
    for (std::size_t i = 0; i < units.size(); ++i)
        entries[units[i]] = i + 1 < units.size() ? units[i + 1] : 0;
}

void link_run(std::vector<std::uint32_t>& entries, std::uint32_t first, std::uint32_t last) {
    for (std::uint32_t u = first; u < last; ++u) entries[u] = u + 1 < last ? u + 1 : 0;
}

}  // namespace

UatRebuild rebuild_uat(const Tables& t) {
    if (t.Dir.empty() || t.UnitAllocTable.size() != t.layout.aligned || t.N == 0)
        return refuse(RebuildRefusal::no_tables, 0, "the tables were not read");
    for (const Finding& f : check_tables(t).findings)
        if (f.kind == FindingKind::tree)
            return refuse(RebuildRefusal::tree, 0, "the directory is broken: " + f.text);

    const std::uint32_t a = t.layout.aligned;
    std::vector<std::uint32_t> entries(a, kNoUnit);
    std::vector<std::uint32_t> owner(t.N, 0);
    std::vector<std::uint32_t> units;
    std::vector<std::pair<ShortFile, std::vector<std::uint32_t>>> short_files;
    for (const TreeNode& n : walk_tree(t).nodes) {
        if (kind_of(t.Dir[n.id]) != kFile) continue;
        UatRebuild r = walk_file(t, n.id, owner, units);
        if (!r.ok()) return r;
        if (units.size() < t.Dir[n.id].UnitCount)
            short_files.push_back({{n.id, static_cast<std::uint32_t>(units.size())}, units});
        else
            link_in_order(entries, units);
    }

    const KDX6_DirTable& root = t.root();
    // The units a short file lost were its own before the job: the directory counts them out of
    // the free space, so they are taken from what no file holds, the free head left alone.
    std::uint32_t next = t.D();
    for (auto& [file, chain] : short_files) {
        while (chain.size() < t.Dir[file.node].UnitCount) {
            while (next + t.T() < t.N && (owner[next] != 0 || next == root.FreeUnitHead)) ++next;
            if (next + t.T() >= t.N)
                return refuse(RebuildRefusal::free_space, file.node,
                              node_text(file.node) + "'s chain ends after " +
                                  std::to_string(file.found) +
                                  " units, and no unit is left "
                                  "to make up its count");
            owner[next] = file.node;
            chain.push_back(next);
        }
        link_in_order(entries, chain);
    }
    units.clear();
    const bool head_free = root.FreeUnitHead != 0 && root.FreeUnitHead < t.N &&
                           t.is_data_unit(root.FreeUnitHead) && owner[root.FreeUnitHead] == 0;
    if (head_free) units.push_back(root.FreeUnitHead);
    std::uint32_t free_units = 0;
    for (std::uint32_t u = t.D(); u + t.T() < t.N; ++u) {
        if (owner[u] != 0) continue;
        ++free_units;
        if (u != root.FreeUnitHead) units.push_back(u);
    }
    const bool head_fits = free_units == 0 ? root.FreeUnitHead == 0 : head_free;
    if (!head_fits || root.FreeUnitCount != free_units)
        return refuse(RebuildRefusal::free_space, 0,
                      "the root counts " + std::to_string(root.FreeUnitCount) +
                          " free units from unit " + std::to_string(root.FreeUnitHead) +
                          "; its files leave " + std::to_string(free_units) + " free");
    link_in_order(entries, units);

    link_run(entries, 0, t.D());
    link_run(entries, t.N - t.T(), t.N);
    entries[a - 2] = kMarker;
    entries[a - 1] = check_word_for(entries);
    UatRebuild out;
    out.entries = std::move(entries);
    for (const auto& [file, chain] : short_files) out.short_files.push_back(file);
    return out;
}

std::uint32_t adopt_uat(Tables& t, std::span<const std::uint32_t> entries) {
    std::uint32_t changed = 0;
    for (std::uint32_t k = 0; k < t.T(); ++k) {
        const std::size_t first = std::size_t{k} * kUatEntriesPerUnit;
        const std::size_t last = std::min(first + kUatEntriesPerUnit, entries.size());
        if (first >= last || first >= t.UnitAllocTable.size()) break;
        const auto from = entries.begin() + static_cast<std::ptrdiff_t>(first);
        const auto to = entries.begin() + static_cast<std::ptrdiff_t>(last);
        const auto at = t.UnitAllocTable.begin() + static_cast<std::ptrdiff_t>(first);
        if (std::equal(from, to, at)) continue;
        std::copy(from, to, at);
        t.UAT_Dirty[k] = 1;
        ++changed;
    }
    return changed;
}

bool rebuild_repairs(const Tables& t) {
    return !t.Dir.empty() && !check_tables(t).sound() && rebuild_uat(t).ok();
}

const char* rebuild_refusal_name(RebuildRefusal r) {
    switch (r) {
        case RebuildRefusal::none:
            return "none";
        case RebuildRefusal::no_tables:
            return "no_tables";
        case RebuildRefusal::tree:
            return "tree";
        case RebuildRefusal::leaves_card:
            return "leaves_card";
        case RebuildRefusal::crosses_tables:
            return "crosses_tables";
        case RebuildRefusal::loops:
            return "loops";
        case RebuildRefusal::shares_unit:
            return "shares_unit";
        case RebuildRefusal::length:
            return "length";
        case RebuildRefusal::free_space:
            return "free_space";
    }
    return "";
}

}  // namespace kadexa::fs6
