// The allocation rule of the mapping table: a logical sector gives back its physical sector,
// or takes the lowest free one. Pure: only the table and the in-use bytes change.
// Example: take_lowest_free(state, 5, Device_SectorCount) == 3 when 0..2 are in use.
#pragma once

#include <cstdint>
#include <optional>

#include "core/catalogue/catalogue_state.h"

namespace kadexa::catalogue {

// Unmaps logical; its physical sector, when one of 0..last, is free again.
void release_sector(CatalogueState& state, std::uint16_t logical, std::uint32_t last);

// Maps logical to the lowest free physical sector in 0..last (never kUnmapped, which
// means "no sector") and marks it in use; nullopt, with nothing changed, when none is free.
[[nodiscard]] std::optional<std::uint16_t> take_lowest_free(CatalogueState& state,
                                                            std::uint16_t logical,
                                                            std::uint32_t last);

}  // namespace kadexa::catalogue
