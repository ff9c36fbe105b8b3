// Which physical sectors the mapping table uses: Sector_Used built from the table after a read,
// the pruning against the catalogue after a FAT read, and the mappings that name a physical
// sector past the card.
// Example: auto p = prune_mapping_table(table, entries, Device_SectorCount); table = p.table;
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/catalogue/fat_record.h"
#include "core/catalogue/mapping_table_format.h"

namespace kadexa::catalogue {

// Sector_Used: one byte per physical sector number 0..65535, 1 = holds live data.
using SectorUse = std::vector<std::uint8_t>;

// After a read: every logical sector 0..sector_count - 1 that is mapped marks its physical
// sector, when that lies on the card (0..sector_count).
[[nodiscard]] SectorUse sector_use_from_table(const MappingTable& table,
                                              std::uint32_t sector_count);

// A logical sector 0..sector_count mapped to a physical sector past the card.
struct MappingFinding {
    std::uint32_t logical = 0;
    std::uint16_t physical = 0;
    bool operator==(const MappingFinding&) const = default;
};

[[nodiscard]] std::vector<MappingFinding> mapping_findings(const MappingTable& table,
                                                           std::uint32_t sector_count);
// "MAPPING TABLE! logical 0005 -> physical F000 is past the card"
[[nodiscard]] std::string mapping_finding_text(const MappingFinding& finding);

struct PrunedMapping {
    MappingTable table;
    SectorUse used;
};

// After a FAT read: only the physical sectors behind the used entries' logical sectors (Start
// to Start + Sectors - 1, in 16-bit arithmetic) stay marked, and every logical sector
// 0..sector_count whose physical sector is not marked becomes unmapped. entries[i - 1] is slot i.
[[nodiscard]] PrunedMapping prune_mapping_table(const MappingTable& table,
                                                std::span<const KDX_FatData> entries,
                                                std::uint32_t sector_count);

}  // namespace kadexa::catalogue
