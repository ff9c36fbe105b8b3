// Which sectors of an old-layout generation-VI card the system software is carried over from
// when the card gets the generation-6 file system: its logical sectors through the first 21
// mappings, sectors 1 and 2 (the old catalogue's) as zero bytes. Pure.
// Example: auto plan = system_carry_over(mappings, entry.Sectors); if (!plan.ok()) stop();
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/app/result.h"
#include "core/catalogue/fat_record.h"

namespace kadexa::catalogue {

// The mappings the conversion reads from the old table: logical sectors 0 to 20.
inline constexpr std::size_t kCarriedMappings = 21;

enum class CarrySource { Zero, Blank, Physical };

struct CarriedSector {
    CarrySource source = CarrySource::Zero;
    std::uint16_t physical = 0;  // for Physical

    friend bool operator==(const CarriedSector&, const CarriedSector&) = default;
};

inline constexpr std::string_view kSystemTooLarge = "system software over 21 sectors";

// Logical sector n of `sectors`: zero bytes for 1 and 2, erased flash for an unmapped one (the
// old layout maps no all-0xFF sector), else its physical sector. Fails when the software has
// more sectors than the mappings carried.
[[nodiscard]] Result<std::vector<CarriedSector>> system_carry_over(
    std::span<const std::uint16_t> mappings, std::uint32_t sectors);

// The first 21 big-endian words of the table's first sector, kUnmapped past its end.
[[nodiscard]] std::vector<std::uint16_t> carried_mappings(std::span<const std::uint8_t> sector);

// Name, then "\n" + Version and "\n" + VersionExt where they are not empty.
[[nodiscard]] std::string system_name_lines(const KDX_FatData& entry);

}  // namespace kadexa::catalogue
