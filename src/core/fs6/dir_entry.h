// The in-memory directory node of the generation-6 file system (one per directory-table
// entry) and the small questions asked of it: its kind, its name. Pure.
// Example: KDX6_DirTable e; set_name(e.Name, "SYSTEM"); node_name(e) == "SYSTEM"
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kadexa::fs6 {

inline constexpr std::uint32_t kUnitBytes = 65536;
inline constexpr std::uint32_t kEntryBytes = 256;
inline constexpr std::uint32_t kEntriesPerDirUnit = kUnitBytes / kEntryBytes;
inline constexpr std::uint32_t kMarker = 0x4B445836;  // "KDX6"
inline constexpr std::size_t kNameBytes = 128;
inline constexpr std::size_t kNoteBytes = 96;

enum Kind : std::uint8_t { kFree = 0, kFile = 1, kDirectory = 2, kRoot = 3 };
inline constexpr std::uint8_t kHiddenBit = 4;

struct KDX6_DirTable {
    std::uint8_t Attr = 0;
    std::uint16_t ParentID = 0;
    std::uint32_t Marker = 0;
    std::uint16_t FirstChild = 0;
    std::uint16_t ChildCount = 0;
    std::uint16_t DirSectors = 0;
    std::uint16_t UsedNodes = 0;
    std::uint16_t FreeNodeHead = 0;
    std::uint32_t FreeUnitHead = 0;
    std::uint32_t FreeUnitCount = 0;
    std::uint8_t TypeByte = 0;
    std::uint32_t VersionNo = 0;
    std::uint32_t FirstUnit = 0;
    std::uint16_t UnitCount = 0;
    std::uint8_t SpareByte = 0;
    std::uint32_t SpareWord = 0;
    std::uint16_t PrevID = 0;
    std::uint16_t NextID = 0;
    std::array<char, kNameBytes> Name{};
    std::array<char, kNoteBytes> Note{};
    // Memory only.
    std::uint8_t DataDirty = 0;
    std::uint8_t EntryDirty = 0;
    std::uint16_t SourceSector = 0;
    std::uint8_t SourceKind = 0;
    std::string SourceFile;
    std::array<std::uint32_t, 2> SourceOffset{};  // low, high
    // Bytes of the data from SourceOffset (SourceKind 4); the last unit is erased flash past them.
    std::uint64_t SourceLength = UINT64_MAX;
};

inline Kind kind_of(const KDX6_DirTable& e) {
    return static_cast<Kind>(e.Attr & 3);
}

inline bool is_hidden(const KDX6_DirTable& e) {
    return (e.Attr & kHiddenBit) != 0;
}

// The name up to its NUL; a full 128-byte field has none.
std::string_view node_name(const KDX6_DirTable& e);

// The name field from text: cut at 128 bytes or at a NUL, the rest zero.
void set_name(std::array<char, kNameBytes>& field, std::string_view text);

// The text as a name field holds it (cut the same way), for comparing.
std::string_view name_key(std::string_view text);

}  // namespace kadexa::fs6
