// The card map: the card's sectors as runs of one owner each (an entry, a unit chain, the
// catalogue, the tables, free space), covering every sector once; and the runs of a catalogue
// of generations I-V with, once loaded items are placed, the writes and moves of their plan.
// Example: CardMap m = fat_card_map({.slots = out, .sector_count = 128, .card_sectors = 128});
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/catalogue/compaction.h"
#include "core/catalogue/fat_record.h"
#include "core/catalogue/install_plan.h"

namespace kadexa::catalogue {

enum class MapKind : std::uint8_t {
    Free,       // no entry or chain holds it
    System,     // the system software
    Catalogue,  // the FAT sector, or the generation-6 directory table
    Table,      // the mapping-table copies and their reserve, or the allocation table
    Entry,      // an installed entry or file
    Planned,    // to be written by the install (new, or a rewrite in place)
    Moved,      // where a compaction carries an entry before the install
    Lost,       // a generation-6 data unit in no chain
    Conflict,   // claimed by two entries or chains
};

struct MapRun {
    std::uint32_t start = 0, sectors = 0;
    MapKind kind = MapKind::Free;
    std::optional<std::uint32_t> slot;   // the entry's first catalogue slot (1-based)
    std::optional<std::uint32_t> chain;  // generation 6: the first unit of the file's chain
    std::string name;                    // brand and version, as the list shows them
    bool operator==(const MapRun&) const = default;
};

struct CardMap {
    std::uint32_t sectors = 0;     // the card's, all covered by runs in order
    std::vector<MapRun> runs;      // adjacent runs differ in owner
    std::vector<EntryMove> moves;  // the compaction moves of the plan, in order
};

// "free", "system", "catalogue", "table", "entry", "planned", "moved", "lost", "conflict".
[[nodiscard]] const char* map_kind_text(MapKind k);

// Claims sectors for owners and folds them into runs. A sector claimed by two different
// owners becomes a conflict, except that the catalogue and table areas always keep theirs.
class MapCanvas {
public:
    explicit MapCanvas(std::uint32_t sectors);
    // An owner's template run (start and sectors unused); returns its id for claim.
    std::uint32_t add_owner(MapRun owner);
    // Claims [start, start + count) cut to the card.
    void claim(std::uint64_t start, std::uint64_t count, std::uint32_t owner);
    // The owners of [start, start + count) cut to the card take kind k (free space stays free).
    void mark(std::uint64_t start, std::uint64_t count, MapKind k);
    [[nodiscard]] std::optional<std::uint32_t> owner_at(std::uint32_t sector) const;
    [[nodiscard]] CardMap finish(MapKind unclaimed = MapKind::Free) const;

private:
    std::vector<MapRun> owners_;
    std::vector<std::uint32_t> at_;  // owner id + 1 per sector, 0 unclaimed
    std::uint32_t conflict_ = 0;     // owner id + 1 of the shared conflict owner, 0 none yet
};

struct FatMapInput {
    std::span<const KDX_FatData> slots;  // the working catalogue, slots[i - 1] is slot i
    std::uint32_t sector_count = 0;      // the logical sectors the catalogue speaks of
    // All sectors of the card: on IV and V the top ones above sector_count hold the
    // mapping-table copies and their reserve. Never below sector_count.
    std::uint32_t card_sectors = 0;
    // new_marks[i - 1] = 1: slot i is still to be written (with a plan, of its slots).
    std::span<const std::uint8_t> new_marks;
    // Loaded items placed by the install's plan: the map shows the catalogue afterwards,
    // the planned writes and the compaction moves.
    const InstallPlan* plan = nullptr;
};

// Slot 1 is the system software with the FAT sector (logical sector 1) inside it; entries
// of one install group share their start and are one run, their names joined by " / ".
[[nodiscard]] CardMap fat_card_map(const FatMapInput& in);

}  // namespace kadexa::catalogue
