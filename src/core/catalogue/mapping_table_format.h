// The mapping table of generations IV and V (and the old-layout VI) as stored on the card:
// 65,536 big-endian entries over the two sectors of a pair, the "KORVELIN" marker, the
// wrap-around sum, the validity rule and the choice of the lowest valid copy.
// Example: auto t = decode_mapping_table(a, b); if (t && mapping_table_valid(*t)) use(*t);
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/catalogue/catalogue_state.h"  // kUnmapped

namespace kadexa::catalogue {

inline constexpr std::size_t kMappingEntries = 65536;
inline constexpr std::size_t kMappingSectorBytes = 65536;
inline constexpr std::size_t kMappingImageBytes = 2 * kMappingSectorBytes;
inline constexpr std::size_t kMarkerEntry = 65520;    // four entries, two characters each
inline constexpr std::size_t kMarkerOffset = 0xFFE0;  // the marker inside the second sector
inline constexpr std::size_t kSumEntry = 65535;
inline constexpr char kMarker[] = "KORVELIN";

// entry n = physical sector of logical sector n; always kMappingEntries long.
using MappingTable = std::vector<std::uint16_t>;

// 16-bit wrap-around sum of entries 0..65534.
[[nodiscard]] std::uint16_t mapping_sum(const MappingTable& table);
// The eight bytes at 0xFFE0 of the second sector read "KORVELIN"; false for a shorter sector.
[[nodiscard]] bool has_marker(std::span<const std::uint8_t> second_sector);
// Marker in entries 65520..65523, entry 0 mapped, and entry 65535 equal to the sum.
[[nodiscard]] bool mapping_table_valid(const MappingTable& table);

// The table behind the two sectors of a copy; nothing unless both hold a whole sector.
[[nodiscard]] std::optional<MappingTable> decode_mapping_table(std::span<const std::uint8_t> a,
                                                               std::span<const std::uint8_t> b);
// Every entry unmapped, the marker set and the sum in entry 65535.
[[nodiscard]] MappingTable fresh_mapping_table();
// The 131,072-byte image of a copy (first sector then second): entries 0..65534 as given,
// the sum of them as entry 65535. plain: entries 0..127 become the identity and the marker
// is set first, for a plain card image.
[[nodiscard]] std::vector<std::uint8_t> encode_mapping_table(const MappingTable& table,
                                                             bool plain = false);

// What the reads of one pair delivered: empty = the read delivered nothing.
struct MappingCopyRead {
    std::vector<std::uint8_t> a;
    std::vector<std::uint8_t> b;
};

// The outcome of reading the pairs, lowest first. found: pair is the lowest copy that is valid
// and table its content. Otherwise pair is the last one tried and table a fresh one.
// single_pair (generation IV) takes its one copy whenever both reads delivered, and tests it
// only afterwards, so an invalid copy still leaves found false and a fresh table.
struct MappingChoice {
    bool found = false;
    std::size_t pair = 0;
    MappingTable table;
};

[[nodiscard]] MappingChoice choose_mapping_copy(std::span<const MappingCopyRead> pairs);

}  // namespace kadexa::catalogue
