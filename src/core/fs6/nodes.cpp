// Node operations over the in-memory generation-6 tables. Each operation checks every link it
// will follow before it changes anything, so a corrupt table fails it cleanly.
#include "core/fs6/nodes.h"

#include <optional>
#include <vector>

namespace kadexa::fs6 {

namespace {

// Edits three sorts of list held in the tables: the children of a directory, the free nodes, and
// chains of units in the allocation table. In each a link of 0 is the end, and the root holds the
// heads of both free lists. KDX6_Create_file sits on top: it resolves the path, looks for the
// name, then adds or replaces a node, while deletion hands units and nodes back to the free lists.
// A broken link is recorded in t.fault, where the first one stays; plain refusals, such as too few
// free units, set no fault.
bool fail(Tables& t, const std::string& what) {
    if (t.fault.empty()) t.fault = what;
    return false;
}

std::string node_text(std::uint32_t id) {
    return "node " + std::to_string(id);
}

bool holds_children(const Tables& t, std::uint32_t id) {
    if (id >= t.M()) return false;
    const Kind k = kind_of(t.Dir[id]);
    return id == 0 ? k == kRoot : k == kDirectory;
}

// What a walk leaves for splicing: relinking last joins the walked part to another chain. After a
// walk of 0 units, next is still the head.
struct ChainEnd {
    std::uint32_t last = 0;  // 0 for an empty walk
    std::uint32_t next = 0;  // the link after the last unit
};

// Walks count units from head, each a data unit not met before.
std::optional<ChainEnd> walk_units(Tables& t, std::uint32_t head, std::uint32_t count,
                                   std::vector<bool>& seen, const std::string& what) {
    ChainEnd end{0, head};
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t u = end.next;
        // The count decides the length: a chain that ends sooner is broken, but one that goes on
        // is accepted, since a walk of the free chain covers just the units wanted.
        if (u == 0) {
            fail(t, what + " ends after " + std::to_string(i) + " of " + std::to_string(count) +
                        " units");
            return std::nullopt;
        }
        if (!t.is_data_unit(u)) {
            fail(t, what + " links to unit " + std::to_string(u) + " outside the data units");
            return std::nullopt;
        }
        if (seen[u]) {
            fail(t, what + " meets unit " + std::to_string(u) + " twice");
            return std::nullopt;
        }
        seen[u] = true;
        end.last = u;
        end.next = t.UnitAllocTable[u];
    }
    return end;
}

std::optional<ChainEnd> walk_units(Tables& t, std::uint32_t head, std::uint32_t count,
                                   const std::string& what) {
    std::vector<bool> seen(t.N, false);
    return walk_units(t, head, count, seen, what);
}

// Takes count units from the head of the free chain, already walked; returns the first.
std::uint32_t take_units(Tables& t, std::uint32_t count) {
    // With free chain 12, 13, 14, 15 and count 3, unit 14 gets link 0, the head moves to 15 and 12
    // is returned. The root is not marked here; both callers do that.
    KDX6_DirTable& r = t.root();
    if (count == 0) return 0;
    const std::uint32_t first = r.FreeUnitHead;
    std::uint32_t last = first;
    for (std::uint32_t i = 1; i < count; ++i) last = t.UnitAllocTable[last];
    r.FreeUnitHead = t.UnitAllocTable[last];
    set_uat(t, last, 0);
    r.FreeUnitCount -= count;
    return first;
}

// The last child of p, 0 for none; nullopt (fault set) when the list is broken.
std::optional<std::uint32_t> last_child(Tables& t, std::uint32_t p) {
    std::uint32_t id = t.Dir[p].FirstChild, last = 0;
    for (std::uint32_t steps = 0; id != 0; ++steps) {
        if (id >= t.M() || kind_of(t.Dir[id]) == kFree) {
            fail(t, "children of " + node_text(p) + " link to unused " + node_text(id));
            return std::nullopt;
        }
        // Fewer than M nodes can follow without a repeat, so reaching M steps proves a loop
        // without a set of visited nodes.
        if (steps >= t.M()) {
            fail(t, "children of " + node_text(p) + " loop");
            return std::nullopt;
        }
        last = id;
        id = t.Dir[id].NextID;
    }
    return last;
}

std::vector<std::string_view> split_levels(std::string_view path) {
    std::vector<std::string_view> levels;
    while (!path.empty()) {
        const std::size_t cut = path.find('\\');
        const std::string_view level = path.substr(0, cut);
        if (!level.empty()) levels.push_back(level);
        if (cut == std::string_view::npos) break;
        path.remove_prefix(cut + 1);
    }
    return levels;
}

void mark(KDX6_DirTable& e) {
    e.DataDirty = e.EntryDirty = 1;
}

}  // namespace

std::string delete_refusal_text(Deleted why, std::uint32_t id) {
    switch (why) {
        case Deleted::free_node:
            return "it is free unused node, cant be deleted!!!" + std::to_string(id);
        case Deleted::root_node:
            return "it is ROOT node, cant be deleted!!!";
        case Deleted::dir_not_empty:
            return "del error, Dir not empty!!!";
        default:
            return {};
    }
}

std::uint32_t KDX6_find_FileDirectory(Tables& t, std::uint32_t parent, std::string_view name,
                                      int kind) {
    // 0 means no match, a wrong parent or a broken list; a loop or a link past the table also sets
    // t.fault.
    if (!holds_children(t, parent)) return 0;
    const std::string_view key = name_key(name);
    std::uint32_t id = t.Dir[parent].FirstChild;
    for (std::uint32_t steps = 0; id != 0; ++steps) {
        if (id >= t.M()) {
            fail(t, "children of " + node_text(parent) + " link past the table to " +
                        std::to_string(id));
            return 0;
        }
        if (steps >= t.M()) {
            fail(t, "children of " + node_text(parent) + " loop");
            return 0;
        }
        const KDX6_DirTable& e = t.Dir[id];
        // Ends the search without a fault; last_child reports the same link when a node is to be
        // appended.
        if (kind_of(e) == kFree) return 0;
        if (kind_of(e) == kind && node_name(e) == key) return id;
        id = e.NextID;
    }
    return 0;
}

std::uint32_t KDX6_NewAdd_Node(Tables& t, const KDX6_FILE_OP& op) {
    const bool directory = op.NodeKind == kDirectory;
    const std::uint32_t units = directory ? 0 : op.UnitCount;
    if (t.root().FreeUnitCount < units) return 0;
    const std::uint32_t a = t.root().FreeNodeHead;
    if (a == 0) return 0;
    if (a >= t.M() || kind_of(t.Dir[a]) != kFree) {
        fail(t, "free-entry list links to " + node_text(a) + ", which is not free");
        return 0;
    }
    const std::uint32_t p = op.ParentID;
    if (!holds_children(t, p)) {
        fail(t, node_text(p) + " is no directory");
        return 0;
    }
    const auto last = last_child(t, p);
    if (!last) return 0;
    // The last check: from here on the tables change, so a new check belongs above this point.
    if (!walk_units(t, t.root().FreeUnitHead, units, "free chain")) return 0;

    KDX6_DirTable& r = t.root();
    mark(r);
    r.FreeNodeHead = t.Dir[a].NextID;
    r.UsedNodes += 1;
    KDX6_DirTable& parent = t.Dir[p];
    parent.ChildCount += 1;
    parent.EntryDirty = 1;
    KDX6_DirTable& n = t.Dir[a];
    // Wipes leftovers of the node's earlier use, including its free-list link, which is why
    // FreeNodeHead was moved on first.
    n = KDX6_DirTable{};
    // New nodes go to the end, so children keep the order they were added in.
    if (*last != 0) {
        t.Dir[*last].NextID = static_cast<std::uint16_t>(a);
        t.Dir[*last].EntryDirty = 1;
        n.PrevID = static_cast<std::uint16_t>(*last);
    } else {
        parent.FirstChild = static_cast<std::uint16_t>(a);
    }
    mark(n);
    n.SourceFile = op.SourceFile;
    n.ParentID = static_cast<std::uint16_t>(p);
    set_name(n.Name, op.FileName);
    if (directory) {
        n.Attr = kDirectory | (op.Hidden ? kHiddenBit : 0);
        return a;
    }
    n.SourceKind = op.SourceKind;
    n.Attr = kFile | (op.Hidden ? kHiddenBit : 0);
    n.TypeByte = op.TypeByte;
    n.VersionNo = op.VersionNo;
    n.UnitCount = op.UnitCount;
    n.SpareWord = op.SpareWord;
    n.SourceOffset = op.SourceOffset;
    n.SourceLength = op.SourceLength;
    n.SourceSector = op.SourceSector;
    n.FirstUnit = take_units(t, units);
    return a;
}

std::uint32_t KDX6_Create_Directory(Tables& t, std::string_view path, bool hidden) {
    // 0 is the root, so an empty path returns 0 just as a failure does. Levels that exist are
    // reused with the hidden flag they have, and levels made before a failure stay.
    std::uint32_t current = 0;
    for (std::string_view level : split_levels(path)) {
        std::uint32_t id = KDX6_find_FileDirectory(t, current, level, kDirectory);
        if (id == 0) {
            KDX6_FILE_OP op;
            op.ParentID = static_cast<std::uint16_t>(current);
            op.FileName = std::string(level);
            op.Hidden = hidden ? 1 : 0;
            op.NodeKind = kDirectory;
            id = KDX6_NewAdd_Node(t, op);
            if (id == 0) return 0;
        }
        current = id;
    }
    return current;
}

CreateOutcome KDX6_Create_file(Tables& t, KDX6_FILE_OP& op, int edition) {
    if (op.ExistPolicy > 3) return {};
    // Asked before the path is made, so a file that cannot fit leaves no new directories behind.
    if (t.root().FreeUnitCount < op.UnitCount) return {};
    std::uint32_t d = 0;
    // A path without levels means the root; testing it here keeps that 0 apart from the failure 0
    // below.
    if (!split_levels(op.DirPath).empty()) {
        d = KDX6_Create_Directory(t, op.DirPath, op.Hidden != 0);
        if (d == 0) return {};
    }
    const std::uint32_t e = KDX6_find_FileDirectory(t, d, op.FileName, kFile);
    op.ParentID = static_cast<std::uint16_t>(d);
    op.ExistingID = static_cast<std::int32_t>(e);
    op.NodeKind = kFile;
    const auto add = [&]() -> CreateOutcome {
        const std::uint32_t id = KDX6_NewAdd_Node(t, op);
        return {id != 0, id, id != 0 ? FileAction::created : FileAction::none};
    };
    const auto replace = [&]() -> CreateOutcome {
        const bool ok = KDX6_Replace_file_byID(t, op);
        return {ok, e, ok ? FileAction::replaced : FileAction::none};
    };
    if (e == 0 || edition == 0) return add();
    switch (op.ExistPolicy) {
        case 1:
            return add();
        case 2:
            return replace();
        case 3:
            // Over a stored version 5, version 6 replaces, while 5 or 4 leaves the file and still
            // reports success.
            if (t.Dir[e].VersionNo < op.VersionNo) return replace();
            return {true, e, FileAction::left};
        default:
            return {true, e, FileAction::left};
    }
}

// The node keeps its ID and its links to parent and neighbours; its units and file data are
// swapped. The request must already carry ExistingID.
bool KDX6_Replace_file_byID(Tables& t, const KDX6_FILE_OP& op) {
    const auto r = static_cast<std::uint32_t>(op.ExistingID);
    if (op.ExistingID <= 0 || r >= t.M() || kind_of(t.Dir[r]) != kFile)
        return fail(t, node_text(r) + " is no file to replace");
    if (t.root().FreeUnitCount < op.UnitCount) return false;
    const std::uint32_t old_units = t.Dir[r].UnitCount;
    std::vector<bool> seen(t.N, false);
    const auto old_end =
        walk_units(t, t.Dir[r].FirstUnit, old_units, seen, "chain of " + node_text(r));
    if (!old_end) return false;
    // The old units are used first, so the free chain must supply just the growth: from 3 to 5
    // units, 2. Sharing seen catches a free chain that runs into the old one.
    const std::uint32_t more = op.UnitCount > old_units ? op.UnitCount - old_units : 0;
    if (!walk_units(t, t.root().FreeUnitHead, more, seen, "free chain")) return false;

    KDX6_DirTable& root = t.root();
    KDX6_DirTable& n = t.Dir[r];
    mark(root);
    mark(n);
    // The old chain goes in front of the free chain, so take_units reuses it: shrinking from 3
    // units to 2 leaves the third as the new head. A file without units has last 0, and linking it
    // would overwrite entry 0.
    if (old_units > 0) {
        set_uat(t, old_end->last, root.FreeUnitHead);
        root.FreeUnitHead = n.FirstUnit;
        root.FreeUnitCount += old_units;
    }
    n.SourceFile = op.SourceFile;
    n.SourceKind = op.SourceKind;
    n.Attr = kFile | (op.Hidden ? kHiddenBit : 0);
    n.TypeByte = op.TypeByte;
    n.VersionNo = op.VersionNo;
    n.SpareWord = op.SpareWord;
    n.SourceOffset = op.SourceOffset;
    n.SourceLength = op.SourceLength;
    n.FirstUnit = take_units(t, op.UnitCount);
    n.UnitCount = op.UnitCount;
    n.SourceSector = op.SourceSector;
    set_name(n.Name, op.FileName);
    n.Note[0] = 0;
    return true;
}

// Puts the node at the front, so the next added node gets this ID. It overwrites both links, so a
// caller still needing the old neighbours must copy them first; clearing the kind is also left to
// the caller.
void KDX6_Reclaim_free_item_list(Tables& t, std::uint32_t id) {
    KDX6_DirTable& r = t.root();
    KDX6_DirTable& x = t.Dir[id];
    const std::uint32_t head = r.FreeNodeHead;
    x.NextID = static_cast<std::uint16_t>(head);
    x.PrevID = 0;
    if (head != 0 && head < t.M()) {
        t.Dir[head].PrevID = static_cast<std::uint16_t>(id);
        t.Dir[head].EntryDirty = 1;
    }
    r.FreeNodeHead = static_cast<std::uint16_t>(id);
    x.EntryDirty = 1;
    r.EntryDirty = 1;
}

bool KDX6_Release_Alloc_Units(Tables& t, std::uint32_t id) {
    if (id >= t.M()) return fail(t, node_text(id) + " lies past the table");
    const KDX6_DirTable& f = t.Dir[id];
    if (f.UnitCount == 0) return true;
    std::vector<bool> seen(t.N, false);
    const auto end = walk_units(t, f.FirstUnit, f.UnitCount, seen, "chain of " + node_text(id));
    if (!end) return false;
    KDX6_DirTable& r = t.root();
    const std::uint32_t h = r.FreeUnitHead;
    // Joining the chains in this state would turn the free chain into a loop.
    if (h < seen.size() && seen[h])
        return fail(t, "free chain starts inside the chain of " + node_text(id));
    r.FreeUnitHead = f.FirstUnit;
    // One link joins whole chains: freeing 20, 21 with head 40 makes 20 the head and links 21 to
    // 40.
    set_uat(t, end->last, h);
    r.FreeUnitCount += f.UnitCount;
    r.EntryDirty = 1;
    return true;
}

// Removes the node, then climbs: a parent directory left without children is deleted in the next
// round. Deleting the sole file in A\B, with B alone in A, removes B and A too.
Deleted KDX6_Delete_Node_By_ID(Tables& t, std::uint32_t id) {
    Deleted first = Deleted::ok;
    for (bool top = true;; top = false) {
        // A refusal counts just for the node asked for; once that is gone, a stop higher up still
        // returns ok.
        const auto stop = [&](Deleted why) { return top ? why : first; };
        if (id >= t.M()) return stop(Deleted::not_found);
        const KDX6_DirTable& x = t.Dir[id];
        const Kind k = kind_of(x);
        if (k == kFree) return stop(Deleted::free_node);
        if (id == 0 || k == kRoot) return stop(Deleted::root_node);
        if (k == kDirectory && (x.ChildCount != 0 || x.FirstChild != 0))
            return stop(Deleted::dir_not_empty);
        // Copied because KDX6_Reclaim_free_item_list reuses these links for the free list.
        const std::uint32_t a = x.PrevID, b = x.NextID, c = x.ParentID;
        if (a >= t.M() || b >= t.M() || !holds_children(t, c)) {
            fail(t, "links of " + node_text(id) + " are broken");
            return stop(Deleted::corrupt);
        }
        if (k == kFile && !KDX6_Release_Alloc_Units(t, id)) return stop(Deleted::corrupt);
        t.Dir[id].Attr = 0;
        t.Dir[id].ParentID = 0;
        KDX6_Reclaim_free_item_list(t, id);
        KDX6_DirTable& r = t.root();
        r.UsedNodes -= 1;
        mark(r);
        if (a != 0) {
            t.Dir[a].NextID = static_cast<std::uint16_t>(b);
            t.Dir[a].EntryDirty = 1;
        }
        if (b != 0) {
            t.Dir[b].PrevID = static_cast<std::uint16_t>(a);
            t.Dir[b].EntryDirty = 1;
        }
        KDX6_DirTable& parent = t.Dir[c];
        if (parent.FirstChild == id) parent.FirstChild = static_cast<std::uint16_t>(b);
        if (parent.ChildCount > 0) parent.ChildCount -= 1;
        parent.EntryDirty = 1;
        if (c == 0 || parent.ChildCount != 0 || parent.FirstChild != 0) return first;
        id = c;
    }
}

Deleted KDX6_Delete_Node_By_Name(Tables& t, std::string_view dir_path, std::string_view name) {
    const auto levels = split_levels(dir_path);
    // At least one directory level is required, so a file directly in the root is not found by
    // this call.
    if (levels.empty()) return Deleted::not_found;
    std::uint32_t current = 0;
    for (std::string_view level : levels) {
        current = KDX6_find_FileDirectory(t, current, level, kDirectory);
        // Going on with 0 would search the root for the next level.
        if (current == 0) return Deleted::not_found;
    }
    const std::uint32_t f = KDX6_find_FileDirectory(t, current, name, kFile);
    if (f == 0) return Deleted::not_found;
    return KDX6_Delete_Node_By_ID(t, f);
}

}  // namespace kadexa::fs6
