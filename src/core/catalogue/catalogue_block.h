// The catalogue block of a .bn file (the same layout as the card's FAT sector): header,
// entry count and 212-byte entries, entry 152 onwards from byte 32768.
// Example: auto c = read_catalogue_block(block); if (c.ok()) use(c->entries);
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/app/fault_codes.h"
#include "core/app/result.h"
#include "core/catalogue/catalogue_checks.h"
#include "core/catalogue/fat_record.h"

namespace kadexa::files {

inline constexpr std::size_t kMaxCatalogueEntries = catalogue::kMaxFatEntries;

struct CatalogueBlock {
    KDX_FatHeader header;  // as stored; EntryCount = entries.size()
    std::vector<KDX_FatData> entries;
};

// Fault kCatalogue when the block does not start with 0x55 0xAA or 0xA1 0x1E, declares more than
// max_entries entries, or ends before its last entry.
[[nodiscard]] Result<CatalogueBlock> read_catalogue_block(
    std::span<const std::uint8_t> block, std::size_t max_entries = kMaxCatalogueEntries);

// A 65,536-byte block with the header's fields and at most kMaxCatalogueEntries entries.
[[nodiscard]] std::vector<std::uint8_t> write_catalogue_block(const KDX_FatHeader& header,
                                                              std::span<const KDX_FatData> entries);

}  // namespace kadexa::files
