#include "core/fs6/unit_map.h"

#include <algorithm>

#include "core/fs6/dir_entry.h"

namespace kadexa::fs6 {
namespace {

using catalogue::MapCanvas;
using catalogue::MapKind;
using catalogue::MapRun;

// Brand, version and second version on one line, as the list shows them.
std::string shown_name(const KDX6_DirTable& node) {
    std::string name(node_name(node));
    std::replace(name.begin(), name.end(), '\n', ' ');
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}

bool is_system_file(const KDX6_DirTable& node) {
    const std::string_view name = node_name(node);
    return name.substr(0, name.find('\n')) == "SYSTEM";
}

// Claims the chain from first for at most count units, stopping at its end, at a unit past
// the data area or at one already walked (a cycle).
void claim_chain(const Tables& t, MapCanvas& canvas, std::uint32_t first, std::uint32_t count,
                 std::uint32_t owner) {
    std::uint32_t u = first;
    for (std::uint32_t i = 0; i < count && t.is_data_unit(u) && u < t.UnitAllocTable.size(); ++i) {
        if (canvas.owner_at(u) == owner) return;
        canvas.claim(u, 1, owner);
        u = t.UnitAllocTable[u];
    }
}

}  // namespace

catalogue::CardMap unit_map(const Tables& t) {
    MapCanvas canvas(t.N);
    MapRun dir;
    dir.kind = MapKind::Catalogue;
    dir.name = "directory table";
    canvas.claim(0, t.D(), canvas.add_owner(dir));
    MapRun uat;
    uat.kind = MapKind::Table;
    uat.name = "allocation table";
    if (t.N > t.T()) canvas.claim(t.N - t.T(), t.T(), canvas.add_owner(uat));
    for (std::uint32_t id = 1; id < t.M(); ++id) {
        const KDX6_DirTable& node = t.Dir[id];
        if (kind_of(node) != kFile || node.UnitCount == 0) continue;
        MapRun file;
        file.name = shown_name(node);
        file.kind = node.DataDirty         ? MapKind::Planned
                    : is_system_file(node) ? MapKind::System
                                           : MapKind::Entry;
        file.chain = node.FirstUnit;
        claim_chain(t, canvas, node.FirstUnit, node.UnitCount, canvas.add_owner(std::move(file)));
    }
    if (!t.Dir.empty()) {
        MapRun free;
        free.kind = MapKind::Free;
        free.chain = t.root().FreeUnitHead;
        claim_chain(t, canvas, t.root().FreeUnitHead, t.root().FreeUnitCount,
                    canvas.add_owner(std::move(free)));
    }
    catalogue::CardMap map = canvas.finish(MapKind::Lost);
    // The free chain's runs carry no chain of their own: free space is free wherever it lies.
    for (MapRun& r : map.runs)
        if (r.kind == MapKind::Free) r.chain.reset();
    return map;
}

}  // namespace kadexa::fs6
