/*
 * Converts one catalogue entry between its 212 stored bytes and KDX_FatData, and fixed-width texts
 * to and from strings. Decoding and encoding share one set of offsets, counted from the entry's
 * own first byte; the caller chooses where the entry lies in its block.
 */
#include "core/catalogue/fat_record.h"

#include <algorithm>
#include <cstring>

namespace kadexa::catalogue {

namespace {

// The fields lie without gaps: three texts of 26 bytes follow two single bytes, so Start is at 2 +
// 3 * 26 = 80, and Info fills bytes 84 to 211.
constexpr std::size_t kKind = 0, kAttribute = 1, kName = 2, kVersion = 28, kVersionExt = 54,
                      kStart = 80, kSectors = 82, kInfo = 84;

FatText read_text(std::span<const std::uint8_t, kFatEntrySize> bytes, std::size_t at) {
    FatText t{};
    std::memcpy(t.data(), bytes.data() + at, kFatTextSize);
    return t;
}

std::uint16_t read_u16(std::span<const std::uint8_t, kFatEntrySize> bytes, std::size_t at) {
    // The high byte comes first: 01 2C gives 0x012C, which is 300.
    return static_cast<std::uint16_t>(bytes[at] << 8 | bytes[at + 1]);
}

void write_u16(std::span<std::uint8_t, kFatEntrySize> out, std::size_t at, std::uint32_t v) {
    // A value above 16 bits loses its upper part: 0x10005 is stored as 00 05.
    out[at] = static_cast<std::uint8_t>(v >> 8);
    out[at + 1] = static_cast<std::uint8_t>(v);
}

}  // namespace

KDX_FatData decode_fat_entry(std::span<const std::uint8_t, kFatEntrySize> bytes) {
    KDX_FatData e;
    e.Kind = bytes[kKind];
    e.Attribute = bytes[kAttribute];
    e.Name = read_text(bytes, kName);
    e.Version = read_text(bytes, kVersion);
    e.VersionExt = read_text(bytes, kVersionExt);
    e.Start = read_u16(bytes, kStart);
    e.Sectors = read_u16(bytes, kSectors);
    std::copy_n(bytes.begin() + kInfo, kFatInfoSize, e.Info.begin());
    return e;
}

void encode_fat_entry(const KDX_FatData& entry, std::span<std::uint8_t, kFatEntrySize> out) {
    out[kKind] = entry.Kind;
    out[kAttribute] = entry.Attribute;
    std::memcpy(out.data() + kName, entry.Name.data(), kFatTextSize);
    std::memcpy(out.data() + kVersion, entry.Version.data(), kFatTextSize);
    std::memcpy(out.data() + kVersionExt, entry.VersionExt.data(), kFatTextSize);
    write_u16(out, kStart, entry.Start);
    write_u16(out, kSectors, entry.Sectors);
    std::copy(entry.Info.begin(), entry.Info.end(), out.begin() + kInfo);
}

std::string fat_text(const FatText& text) {
    // Without a NUL the search returns the array's end, so a full text is read whole and never
    // past it.
    const auto end = std::find(text.begin(), text.end(), '\0');
    return std::string(text.begin(), end);
}

FatText make_fat_text(std::string_view text) {
    FatText t{};
    std::copy_n(text.begin(), std::min(text.size(), kFatTextSize), t.begin());
    return t;
}

}  // namespace kadexa::catalogue
