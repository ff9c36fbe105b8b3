// KDX_FatData and KDX_FatHeader (one catalogue entry and the catalogue header) and the
// 212-byte stored layout of an entry, shared by the card's FAT sector and the .bn catalogue.
// Example: KDX_FatData e = catalogue::decode_fat_entry(block.subspan<108, 212>());
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kadexa {

inline constexpr std::size_t kFatEntrySize = 212;
inline constexpr std::size_t kFatTextSize = 26;
inline constexpr std::size_t kFatInfoSize = 128;

// A fixed-width text: NUL-terminated unless all 26 characters are used.
using FatText = std::array<char, kFatTextSize>;

struct KDX_FatData {
    std::uint8_t Kind = 0;  // 0 free, 1 old layout, 2 current layout, 4 bundle entry
    std::uint8_t PrintFlag = 0;
    std::uint8_t Attribute = 0;
    FatText Name{};
    FatText Version{};
    FatText VersionExt{};
    std::uint32_t Start = 0;
    std::uint32_t Sectors = 0;
    std::array<std::uint8_t, kFatInfoSize> Info{};
    std::int32_t NodeId = 0;
    // Bundle fields, filled only for Kind 4.
    std::string BundleFile;
    std::array<char, 224> BundleText{};
    std::array<char, 128> BundleDesc{};
    std::uint8_t BundleVersion = 0;
    std::uint32_t BundlePos = 0;
    std::uint32_t BundlePosHigh = 0;
    std::uint32_t BundleLength = 0;  // memory only: bytes of the entry's data

    bool operator==(const KDX_FatData&) const = default;
};

struct KDX_FatHeader {
    std::uint16_t Signature = 0;
    std::uint16_t FormatWord = 0;
    std::uint16_t SectorTotal = 0;
    std::array<std::uint8_t, 100> Reserved{};
    std::int32_t EntryCount = 0;

    bool operator==(const KDX_FatHeader&) const = default;
};

namespace catalogue {

// Layout of a catalogue block (the FAT sector or a .bn catalogue record).
inline constexpr std::size_t kFatBlockSize = 65536;
inline constexpr std::size_t kFatCountOffset = 106;
inline constexpr std::size_t kFatFirstEntryOffset = 108;
inline constexpr std::size_t kFatEntriesBeforeJump = 151;
inline constexpr std::size_t kFatJumpOffset = 32768;

// Byte offset of entry i (1-based) inside a catalogue block.
constexpr std::size_t fat_entry_offset(std::size_t i) {
    return i <= kFatEntriesBeforeJump
               ? kFatFirstEntryOffset + (i - 1) * kFatEntrySize
               : kFatJumpOffset + (i - 1 - kFatEntriesBeforeJump) * kFatEntrySize;
}

// Start and Sectors are stored as their low 16 bits, big-endian; fields not stored stay zero.
[[nodiscard]] KDX_FatData decode_fat_entry(std::span<const std::uint8_t, kFatEntrySize> bytes);
void encode_fat_entry(const KDX_FatData& entry, std::span<std::uint8_t, kFatEntrySize> out);

// The text up to its NUL or all 26 characters.
[[nodiscard]] std::string fat_text(const FatText& text);
// The first 26 bytes of text, NUL-padded.
[[nodiscard]] FatText make_fat_text(std::string_view text);

}  // namespace catalogue
}  // namespace kadexa
