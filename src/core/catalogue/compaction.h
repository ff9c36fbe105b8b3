// The two physical compactions of generations I to III: the working catalogue's entries moved
// down into the gaps, or up against the card's end, with the new card image and sector table.
// Example: CompactionResult r = compact_downwards(in); if (r.ok) Card_Image = std::move(r.image);
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/catalogue/fat_record.h"
#include "core/catalogue/move_chunks.h"
#include "core/device/device_state.h"

namespace kadexa::catalogue {

// Where the data of a sector queued for programming lies: in card_image at the sector itself
// when source_is_card is set or its entry starts at sector 0 or 1, else in load_image at the
// source index of its table record.
struct QueuedData {
    std::span<const std::uint8_t> card_image;
    std::span<const std::uint8_t> load_image;
    bool source_is_card = false;
};

struct CompactionInput {
    std::span<const KDX_FatData> slots;       // slots[i - 1] is slot i of the working catalogue
    std::span<const SectorRecord> table;      // Sector_Table
    std::span<const std::uint8_t> old_image;  // the card's content, sector by sector
    QueuedData queued;
    std::uint32_t sector_count = 0;
    // The moves, the slots and the table only, no image: what a dry run shows.
    bool plan_only = false;
};

struct EntryMove {
    std::uint32_t from = 0, to = 0, sectors = 0;
    bool operator==(const EntryMove&) const = default;
};

// The new image holds every carried entry and every queued sector; a queued sector a carry
// left behind is cleared in the table, as nothing is to be written there any more. ok is false
// (and the rest empty) when slot 1 holds no sectors or an entry would leave the card.
struct CompactionResult {
    bool ok = false;
    Stream image;
    std::vector<KDX_FatData> slots;
    std::vector<SectorRecord> table;  // sector_count records at least
    std::vector<EntryMove> moves;     // in the order carried
    // The moves of data already on the card in the order to write them, each chunk with the
    // old content it destroys: a cut between chunks can then be undone or completed.
    std::vector<MoveChunk> chunks;
};

// Closes every gap above slot 1, walking up; a queued entry is carried even without a gap.
[[nodiscard]] CompactionResult compact_downwards(const CompactionInput& in);
// Packs the entries against the card's end, walking down from the top one, so that the free
// space follows slot 1; slot 1 itself moves up when it has room or is queued.
[[nodiscard]] CompactionResult compact_upwards(const CompactionInput& in);

}  // namespace kadexa::catalogue
