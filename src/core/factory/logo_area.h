// Whether the start-up set of generation V may be written: the card's own data must not lie in
// its physical sectors, which a card written elsewhere may have mapped there.
// Example: if (auto c = logo_area_conflict(table, entries, units)) refuse(conflict_text(*c));
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/catalogue/fat_record.h"

namespace kadexa::factory {

struct LogoAreaConflict {
    std::uint32_t physical = 0;  // the sector of the logo's area that holds data
    std::uint32_t logical = 0;   // the logical sector mapped there
    std::string item;            // what the logical sector belongs to
};

// The lowest logical sector mapped into the logo's physical sectors (U - 32 and on), named by
// the catalogue entry holding it ("the catalogue" for sector 1); none when the area is free.
// entries[i - 1] is catalogue entry i.
[[nodiscard]] std::optional<LogoAreaConflict> logo_area_conflict(
    std::span<const std::uint16_t> mapping, std::span<const KDX_FatData> entries,
    std::uint32_t unit_count);

// The refusal: "The logo is not written: physical sector 4070 holds logical sector 11 of BMW...".
[[nodiscard]] std::string conflict_text(const LogoAreaConflict& c);

}  // namespace kadexa::factory
