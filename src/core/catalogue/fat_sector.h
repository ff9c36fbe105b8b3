// The card's FAT sector (logical sector 1 of generations I to V): the lenient layout reader
// that lists whatever a sector holds, the writer with its fixed signature, and the check pair.
// Example: auto r = read_fat_sector(bulk, Device_SectorCount); for (auto& f : r.findings) log(f);
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/app/check_values.h"
#include "core/catalogue/catalogue_checks.h"
#include "core/catalogue/fat_record.h"

namespace kadexa::catalogue {

inline constexpr std::uint16_t kFatSignature = 0xA11E;  // written; 0x55AA is read as well
inline constexpr std::uint16_t kFatFormatWord = 512;

// The block as laid out: signature test, header as stored, the entries that fit.
struct FatLayout {
    bool signature_found = false;
    KDX_FatHeader stored;              // EntryCount = the count as declared
    std::vector<KDX_FatData> entries;  // entries[i - 1] is entry i; never more than fit
    bool count_above_limit = false;
    bool count_beyond_block = false;
};

// Never reads past block; a block shorter than the header or without signature lists nothing.
[[nodiscard]] FatLayout parse_fat_layout(std::span<const std::uint8_t> block,
                                         std::size_t max_entries);

// The block with header as given and at most kMaxFatEntries entries (the .bn catalogue writer).
[[nodiscard]] std::vector<std::uint8_t> write_fat_layout(const KDX_FatHeader& header,
                                                         std::span<const KDX_FatData> entries);

// Function_ReadFAT's view of the sector. No signature is an empty catalogue, not a failure.
// header: signature 0xA11E, format word 512, SectorTotal = low 16 bits of sector_count, the
// reserved bytes as stored, EntryCount = entries.size(). Every entry the sector holds is listed
// (up to 305), even past 256; findings say what is wrong, in slot order.
struct FatSectorRead {
    bool signature_found = false;
    std::uint32_t declared_count = 0;
    KDX_FatHeader header;
    std::vector<KDX_FatData> entries;
    std::vector<FatFinding> findings;
};

[[nodiscard]] FatSectorRead read_fat_sector(std::span<const std::uint8_t> sector,
                                            std::uint32_t sector_count);

// The 65,536-byte sector: signature 0xA1 0x1E and format word 512 always, SectorTotal and the
// reserved bytes from header, entries 1..151 from byte 108, 152 on from byte 32768. At most
// kMaxFatEntries entries are written (callers compact first, see fat_compaction.h).
struct FatSectorImage {
    std::vector<std::uint8_t> bytes;
    CheckPair check;  // 8-bit sum and XOR of the whole sector, for Sector_Table entry 1
};

[[nodiscard]] FatSectorImage write_fat_sector(const KDX_FatHeader& header,
                                              std::span<const KDX_FatData> entries);

// The log line after each entry read: "L:" Start "   s:" Sectors "   N:" Start + Sectors, hex,
// at least two digits.
[[nodiscard]] std::string fat_entry_log_line(const KDX_FatData& entry);

}  // namespace kadexa::catalogue
