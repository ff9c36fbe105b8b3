#include "core/catalogue/catalogue_block.h"

#include <algorithm>

namespace kadexa::files {

namespace {

std::uint16_t read_u16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] << 8 | b[at + 1]);
}

void write_u16(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<std::uint8_t>(v >> 8);
    b[at + 1] = static_cast<std::uint8_t>(v);
}

bool valid_signature(std::span<const std::uint8_t> b) {
    return (b[0] == 0x55 && b[1] == 0xAA) || (b[0] == 0xA1 && b[1] == 0x1E);
}

}  // namespace

Result<CatalogueBlock> read_catalogue_block(std::span<const std::uint8_t> block,
                                            std::size_t max_entries) {
    using catalogue::fat_entry_offset;
    if (block.size() < catalogue::kFatFirstEntryOffset || !valid_signature(block)) {
        return Result<CatalogueBlock>::failure(fault::kCatalogue);
    }
    const std::size_t n = read_u16(block, catalogue::kFatCountOffset);
    if (n > max_entries || (n > 0 && fat_entry_offset(n) + kFatEntrySize > block.size())) {
        return Result<CatalogueBlock>::failure(fault::kCatalogue);
    }
    CatalogueBlock c;
    c.header.Signature = read_u16(block, 0);
    c.header.FormatWord = read_u16(block, 2);
    c.header.SectorTotal = read_u16(block, 4);
    std::copy_n(block.begin() + 6, c.header.Reserved.size(), c.header.Reserved.begin());
    c.header.EntryCount = static_cast<std::int32_t>(n);
    c.entries.reserve(n);
    for (std::size_t i = 1; i <= n; ++i) {
        c.entries.push_back(
            catalogue::decode_fat_entry(block.subspan(fat_entry_offset(i)).first<kFatEntrySize>()));
    }
    return Result<CatalogueBlock>::success(std::move(c));
}

std::vector<std::uint8_t> write_catalogue_block(const KDX_FatHeader& header,
                                                std::span<const KDX_FatData> entries) {
    std::vector<std::uint8_t> b(catalogue::kFatBlockSize, 0);
    const std::size_t n = std::min(entries.size(), kMaxCatalogueEntries);
    write_u16(b, 0, header.Signature);
    write_u16(b, 2, header.FormatWord);
    write_u16(b, 4, header.SectorTotal);
    std::copy(header.Reserved.begin(), header.Reserved.end(), b.begin() + 6);
    write_u16(b, catalogue::kFatCountOffset, static_cast<std::uint32_t>(n));
    for (std::size_t i = 1; i <= n; ++i) {
        catalogue::encode_fat_entry(entries[i - 1], std::span<std::uint8_t>(b)
                                                        .subspan(catalogue::fat_entry_offset(i))
                                                        .first<kFatEntrySize>());
    }
    return b;
}

}  // namespace kadexa::files
