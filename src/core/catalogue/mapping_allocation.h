// The allocation rule of the mapping table: release, take the lowest free sector, and retire
// a rewritten one, freed once the table is written or taken again when nothing else is free.
// Pure: only the table, the in-use bytes and the retired list change.
// Example: take_lowest_free(state, 5, Device_SectorCount) == 3 when 0..2 are in use.
#pragma once

#include <cstdint>
#include <optional>

#include "core/catalogue/catalogue_state.h"
#include "core/device/generation.h"

namespace kadexa::catalogue {

// Unmaps logical; its physical sector, when one of 0..last, is free again.
void release_sector(MappedSpace& state, std::uint16_t logical, std::uint32_t last);

// Unmaps logical; its physical sector stays in use, listed as retired, so that the rewrite
// lands elsewhere and the card's table keeps pointing at intact data until it is replaced.
// Returns that sector; nullopt when logical named none of 0..last.
std::optional<std::uint16_t> retire_sector(MappedSpace& state, std::uint16_t logical,
                                           std::uint32_t last);

// Frees every retired sector the table in memory no longer names: called once that table is
// on the card.
void free_retired(MappedSpace& state, std::uint32_t last);

// The highest physical sector a program may take. Generation IV's count ends below its table
// pair; on V (and the old-layout VI) the count U - 32 is the first sector of the reserved top,
// where the start-up set lives, so the allocation stops below it.
constexpr std::uint32_t allocation_last(Generation g, std::uint32_t sector_count) {
    if (g == Generation::KDX4 || sector_count == 0) return sector_count;
    return sector_count - 1;
}

// Maps logical to the lowest free physical sector in 0..last (never kUnmapped, which
// means "no sector") and marks it in use; nullopt, with nothing changed, when none is free.
[[nodiscard]] std::optional<std::uint16_t> take_lowest_free(MappedSpace& state,
                                                            std::uint16_t logical,
                                                            std::uint32_t last);

// The sector a write of logical goes to: the lowest free one; when none is free, a retired
// one after all, `left` (the one logical itself just left) first, else the lowest. A card
// thus holds whatever it would hold if rewrites freed their old sectors at once; only a
// full card gives up the old table's copy. nullopt, with nothing changed, when neither exists.
[[nodiscard]] std::optional<std::uint16_t> take_for_write(MappedSpace& state, std::uint16_t logical,
                                                          std::optional<std::uint16_t> left,
                                                          std::uint32_t last);

}  // namespace kadexa::catalogue
