/*
 * Turns a catalogue block into a header with entries, and back. On reading, parse_fat_layout takes
 * the stored values as they are; read_fat_sector then puts the fixed signature and format and the
 * given sector count in their place and gathers the findings. On writing, write_fat_layout lays
 * out the header it is given, while write_fat_sector first sets signature and format and takes the
 * check pair over the finished bytes. Both directions place entries through fat_entry_offset, so
 * they agree on the jump inside the block.
 */
#include "core/catalogue/fat_sector.h"

#include <algorithm>
#include <cstdio>

namespace kadexa::catalogue {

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

std::string hex2(std::uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02X", v);
    return buf;
}

}  // namespace

FatLayout parse_fat_layout(std::span<const std::uint8_t> block, std::size_t max_entries) {
    FatLayout out;
    // The size test must come first: valid_signature reads bytes 0 and 1, and the header with its
    // count reaches up to byte 107. On failure the result has no entries and a default header.
    if (block.size() < kFatFirstEntryOffset || !valid_signature(block)) return out;
    out.signature_found = true;
    out.stored.Signature = read_u16(block, 0);
    out.stored.FormatWord = read_u16(block, 2);
    out.stored.SectorTotal = read_u16(block, 4);
    std::copy_n(block.begin() + 6, out.stored.Reserved.size(), out.stored.Reserved.begin());
    const std::size_t n = read_u16(block, kFatCountOffset);
    out.stored.EntryCount = static_cast<std::int32_t>(n);
    // A count above the limit is flagged but does not shorten the loop; the block's size alone
    // ends it early.
    out.count_above_limit = n > max_entries;
    for (std::size_t i = 1; i <= n; ++i) {
        const std::size_t at = fat_entry_offset(i);
        // In a block of 65536 bytes entry 305 ends at 65416 and still fits; entry 306 would end at
        // 65628, so decoding stops there and keeps the first 305.
        if (at + kFatEntrySize > block.size()) {
            out.count_beyond_block = true;
            break;
        }
        out.entries.push_back(decode_fat_entry(block.subspan(at).first<kFatEntrySize>()));
    }
    return out;
}

FatSectorRead read_fat_sector(std::span<const std::uint8_t> sector, std::uint32_t sector_count) {
    FatLayout layout = parse_fat_layout(sector, kMaxFatEntries);
    FatSectorRead out;
    out.signature_found = layout.signature_found;
    out.declared_count = static_cast<std::uint32_t>(layout.stored.EntryCount);
    out.header.Signature = kFatSignature;
    out.header.FormatWord = kFatFormatWord;
    out.header.SectorTotal = static_cast<std::uint16_t>(sector_count);
    out.header.Reserved = layout.stored.Reserved;
    // This is the number of entries decoded, so it matches the list even when the stored count,
    // kept in declared_count, is larger.
    out.header.EntryCount = static_cast<std::int32_t>(layout.entries.size());
    if (layout.count_above_limit) out.findings.push_back({FatFindingKind::CountAboveLimit, 0, 0});
    if (layout.count_beyond_block) {
        out.findings.push_back({FatFindingKind::CountBeyondSector, 0, 0});
    }
    const auto checks = check_catalogue_entries(layout.entries, sector_count);
    out.findings.insert(out.findings.end(), checks.begin(), checks.end());
    // The entries are moved out last because the checks above still read them.
    out.entries = std::move(layout.entries);
    return out;
}

std::vector<std::uint8_t> write_fat_layout(const KDX_FatHeader& header,
                                           std::span<const KDX_FatData> entries) {
    std::vector<std::uint8_t> b(kFatBlockSize, 0);
    // The stored count is this n and not header.EntryCount. Entry 256 starts at 32768 + 104 * 212
    // = 54816, well inside the block.
    const std::size_t n = std::min(entries.size(), kMaxFatEntries);
    write_u16(b, 0, header.Signature);
    write_u16(b, 2, header.FormatWord);
    write_u16(b, 4, header.SectorTotal);
    std::copy(header.Reserved.begin(), header.Reserved.end(), b.begin() + 6);
    write_u16(b, kFatCountOffset, static_cast<std::uint32_t>(n));
    for (std::size_t i = 1; i <= n; ++i) {
        encode_fat_entry(
            entries[i - 1],
            std::span<std::uint8_t>(b).subspan(fat_entry_offset(i)).first<kFatEntrySize>());
    }
    return b;
}

FatSectorImage write_fat_sector(const KDX_FatHeader& header, std::span<const KDX_FatData> entries) {
    KDX_FatHeader h = header;
    h.Signature = kFatSignature;
    h.FormatWord = kFatFormatWord;
    FatSectorImage out;
    out.bytes = write_fat_layout(h, entries);
    out.check = check_pair(out.bytes);
    return out;
}

std::string fat_entry_log_line(const KDX_FatData& e) {
    // N is the first sector after the entry: Start 2 and Sectors 3 give L:02, s:03 and N:05. Two
    // digits are a minimum, so 300 prints as 12C.
    return "L:" + hex2(e.Start) + "   s:" + hex2(e.Sectors) + "   N:" + hex2(e.Start + e.Sectors);
}

}  // namespace kadexa::catalogue
