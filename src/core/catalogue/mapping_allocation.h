// The allocation rule of the mapping table: a logical sector gives back its physical sector,
// or takes the lowest free one; a retired sector is given back only once the table is written.
// Pure: only the table, the in-use bytes and the retired list change.
// Example: take_lowest_free(state, 5, Device_SectorCount) == 3 when 0..2 are in use.
#pragma once

#include <cstdint>
#include <optional>

#include "core/catalogue/catalogue_state.h"

namespace kadexa::catalogue {

// Unmaps logical; its physical sector, when one of 0..last, is free again.
void release_sector(CatalogueState& state, std::uint16_t logical, std::uint32_t last);

// Unmaps logical; its physical sector stays in use, listed as retired, so that the rewrite
// lands elsewhere and the card's table keeps pointing at intact data until it is replaced.
void retire_sector(CatalogueState& state, std::uint16_t logical, std::uint32_t last);

// Frees every retired sector the table in memory no longer names: called once that table is
// on the card.
void free_retired(CatalogueState& state, std::uint32_t last);

// Maps logical to the lowest free physical sector in 0..last (never kUnmapped, which
// means "no sector") and marks it in use; nullopt, with nothing changed, when none is free.
[[nodiscard]] std::optional<std::uint16_t> take_lowest_free(CatalogueState& state,
                                                            std::uint16_t logical,
                                                            std::uint32_t last);

}  // namespace kadexa::catalogue
