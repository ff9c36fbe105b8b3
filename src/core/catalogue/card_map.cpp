#include "core/catalogue/card_map.h"

#include <algorithm>
#include <map>

namespace kadexa::catalogue {
namespace {

// The catalogue and table areas belong to the card's own structure: a damaged entry that
// reaches into them does not take them over.
bool is_area(MapKind k) {
    return k == MapKind::Catalogue || k == MapKind::Table;
}

std::string entry_name(const KDX_FatData& e) {
    const std::string version = fat_text(e.Version);
    return fat_text(e.Name) + (version.empty() ? "" : " " + version);
}

MapRun area(MapKind k, std::string name) {
    MapRun r;
    r.kind = k;
    r.name = std::move(name);
    return r;
}

// One run per install group: the used slots by start, in slot order.
struct Group {
    std::uint32_t slot = 0, sectors = 0;
    std::string name;
    bool is_new = false;
};

std::map<std::uint32_t, Group> groups_of(std::span<const KDX_FatData> slots,
                                         std::span<const std::uint8_t> new_marks) {
    std::map<std::uint32_t, Group> groups;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const KDX_FatData& e = slots[i];
        if (e.Kind == 0 || e.Sectors == 0) continue;
        const bool is_new = i < new_marks.size() && new_marks[i] != 0;
        auto [it, fresh] = groups.try_emplace(e.Start);
        Group& g = it->second;
        if (fresh) {
            g.slot = static_cast<std::uint32_t>(i + 1);
            g.name = entry_name(e);
        } else {
            g.name += " / " + entry_name(e);
        }
        g.sectors = std::max(g.sectors, e.Sectors);
        g.is_new = g.is_new || is_new;
    }
    return groups;
}

}  // namespace

const char* map_kind_text(MapKind k) {
    switch (k) {
        case MapKind::Free:
            return "free";
        case MapKind::System:
            return "system";
        case MapKind::Catalogue:
            return "catalogue";
        case MapKind::Table:
            return "table";
        case MapKind::Entry:
            return "entry";
        case MapKind::Planned:
            return "planned";
        case MapKind::Moved:
            return "moved";
        case MapKind::Lost:
            return "lost";
        case MapKind::Conflict:
            break;
    }
    return "conflict";
}

MapCanvas::MapCanvas(std::uint32_t sectors) : at_(sectors, 0) {}

std::uint32_t MapCanvas::add_owner(MapRun owner) {
    owners_.push_back(std::move(owner));
    return static_cast<std::uint32_t>(owners_.size() - 1);
}

void MapCanvas::claim(std::uint64_t start, std::uint64_t count, std::uint32_t owner) {
    const std::uint64_t end = std::min<std::uint64_t>(start + count, at_.size());
    for (std::uint64_t s = start; s < end; ++s) {
        std::uint32_t& here = at_[s];
        if (here == 0 || here == owner + 1 || is_area(owners_[owner].kind)) {
            if (here == 0 || !is_area(owners_[here - 1].kind)) here = owner + 1;
        } else if (!is_area(owners_[here - 1].kind)) {
            if (conflict_ == 0) conflict_ = add_owner(area(MapKind::Conflict, "")) + 1;
            here = conflict_;
        }
    }
}

void MapCanvas::mark(std::uint64_t start, std::uint64_t count, MapKind k) {
    std::map<std::uint32_t, std::uint32_t> marked;  // owner id + 1 -> its marked copy's
    const std::uint64_t end = std::min<std::uint64_t>(start + count, at_.size());
    for (std::uint64_t s = start; s < end; ++s) {
        std::uint32_t& here = at_[s];
        const MapKind now = here == 0 ? MapKind::Free : owners_[here - 1].kind;
        if (here == 0 || is_area(now) || now == MapKind::Conflict || now == k) continue;
        auto [it, fresh] = marked.try_emplace(here, 0);
        if (fresh) {
            MapRun copy = owners_[here - 1];
            copy.kind = k;
            it->second = add_owner(std::move(copy)) + 1;
        }
        here = it->second;
    }
}

std::optional<std::uint32_t> MapCanvas::owner_at(std::uint32_t sector) const {
    if (sector >= at_.size() || at_[sector] == 0) return std::nullopt;
    return at_[sector] - 1;
}

CardMap MapCanvas::finish(MapKind unclaimed) const {
    CardMap map;
    map.sectors = static_cast<std::uint32_t>(at_.size());
    for (std::uint32_t s = 0; s < at_.size();) {
        std::uint32_t e = s + 1;
        while (e < at_.size() && at_[e] == at_[s]) ++e;
        MapRun run = at_[s] == 0 ? area(unclaimed, "") : owners_[at_[s] - 1];
        run.start = s;
        run.sectors = e - s;
        map.runs.push_back(std::move(run));
        s = e;
    }
    return map;
}

CardMap fat_card_map(const FatMapInput& in) {
    const std::span<const KDX_FatData> slots =
        in.plan ? std::span<const KDX_FatData>(in.plan->slots) : in.slots;
    MapCanvas canvas(std::max(in.card_sectors, in.sector_count));
    if (in.card_sectors > in.sector_count)
        canvas.claim(in.sector_count, in.card_sectors - in.sector_count,
                     canvas.add_owner(area(MapKind::Table, "mapping table")));
    if (in.sector_count > 1) canvas.claim(1, 1, canvas.add_owner(area(MapKind::Catalogue, "FAT")));
    for (const auto& [start, g] : groups_of(slots, in.new_marks)) {
        MapRun owner;
        owner.kind = g.slot == 1 ? MapKind::System : MapKind::Entry;
        owner.slot = g.slot;
        owner.name = g.name;
        // Entries past the logical space are cut to it: the table area is not theirs.
        const std::uint64_t end =
            std::min<std::uint64_t>(std::uint64_t{start} + g.sectors, in.sector_count);
        if (start < end) canvas.claim(start, end - start, canvas.add_owner(std::move(owner)));
        if (g.is_new) canvas.mark(start, g.sectors, MapKind::Planned);
    }
    CardMap map;
    if (in.plan) {
        for (const PlannedItem& p : in.plan->items)
            for (const EntryMove& m : p.moves) {
                canvas.mark(m.to, m.sectors, MapKind::Moved);
                map.moves.push_back(m);
            }
        for (const PlannedItem& p : in.plan->items)
            if (p.outcome == PlanOutcome::Placed || p.outcome == PlanOutcome::ReplacesSystem)
                canvas.mark(p.start, p.sectors, MapKind::Planned);
    }
    CardMap done = canvas.finish();
    done.moves = std::move(map.moves);
    return done;
}

}  // namespace kadexa::catalogue
