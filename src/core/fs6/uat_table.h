// The generation-6 unit allocation table on the card: its formatted chains, marker and check
// word, and the big-endian words of one UAT unit. Pure; readers check every size.
// Example: Tables t = make_tables(15000); format_uat(t); uat_sum(t.UnitAllocTable) == 0
#pragma once

#include <cstdint>
#include <span>

#include "core/fs6/fs6_tables.h"

namespace kadexa::fs6 {

inline constexpr std::uint32_t kNoUnit = 0xFFFFFFFF;
// Offset of the marker in the last UAT unit.
inline constexpr std::size_t kMarkerOffset = kUnitBytes - 8;

// The formatted table: directory, free space and UAT chains, 0xFFFFFFFF past the card, the
// marker, and the check word last; every UAT unit dirty.
void format_uat(Tables& t);

// The 32-bit sum of the entries (modulo 2^32).
std::uint32_t uat_sum(std::span<const std::uint32_t> entries);

// The check word that makes all A entries add up to 0.
std::uint32_t check_word_for(std::span<const std::uint32_t> entries);

// Whether entry A − 2 is the marker and the entries add up to 0.
bool uat_check_ok(std::span<const std::uint32_t> entries);

// Sets the check word for the entries as they are now, marking its unit dirty when it changes.
void refresh_check_word(Tables& t);

// UAT unit k as 65,536 bytes, most significant byte first.
void encode_uat_unit(std::span<const std::uint32_t> entries, std::uint32_t k,
                     std::span<std::uint8_t> out);

// Stores a UAT unit's words as entries 16,384 k onwards; false (nothing stored) when the
// unit is not 65,536 bytes or k lies past the table.
bool decode_uat_unit(std::span<const std::uint8_t> unit, std::uint32_t k,
                     std::span<std::uint32_t> entries);

// Whether the last UAT unit carries the marker.
bool uat_marker_present(std::span<const std::uint8_t> last_unit);

}  // namespace kadexa::fs6
