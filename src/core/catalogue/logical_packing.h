// Packing the logical space of a mapped card when the FAT is rebuilt: the install groups move
// up to the top of the logical space, so the free space becomes one block above the system
// software. Only logical numbers change; no data moves on the card.
// Example: auto p = pack_logical_space(compacted, Mapping_Table, Device_SectorCount);
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/catalogue/fat_record.h"
#include "core/catalogue/mapping_table_format.h"

namespace kadexa::catalogue {

struct PackedSpace {
    std::vector<KDX_FatData> entries;  // the same entries with their new Start
    MappingTable table;
};

// entries[i - 1] is slot i of the compacted catalogue (no free slots); entry 1, the system
// software, never moves, nor does any entry sharing its Start. Walking down from the entry
// with the largest Start, the topmost group moves to end at sector_count and every group below
// closes the gap to the one above; entries sharing a Start move together, their mappings once.
// A group is sized by the largest Sectors among its entries, so a move never lands on the
// group above. A move that would leave the table or the card is not made.
[[nodiscard]] PackedSpace pack_logical_space(std::span<const KDX_FatData> entries,
                                             const MappingTable& table, std::uint32_t sector_count);

}  // namespace kadexa::catalogue
