/*
 * Turns the two sectors of a mapping copy into one table of 16-bit entries and back, and decides
 * which copy is accepted. Decoding checks only the lengths; marker, entry 0 and sum are tested
 * separately, and the choice of a copy joins both steps. Whoever builds a table sets the marker
 * first and the sum last, because the marker's entries are part of the sum.
 */
#include "core/catalogue/mapping_table_format.h"

#include <algorithm>
#include <cstring>

namespace kadexa::catalogue {

namespace {

constexpr std::size_t kMarkerLength = 8;

// Packs two characters into each entry, the first in the high byte: K and O (4B, 4F) give 4B4F in
// entry 65520. Stored big-endian, that entry begins at byte 0xFFE0 of the second sector, where
// has_marker looks.
void set_marker(MappingTable& t) {
    for (std::size_t i = 0; i < kMarkerLength / 2; ++i) {
        t[kMarkerEntry + i] =
            static_cast<std::uint16_t>(static_cast<unsigned char>(kMarker[2 * i]) << 8 |
                                       static_cast<unsigned char>(kMarker[2 * i + 1]));
    }
}

bool marker_entries(const MappingTable& t) {
    MappingTable expected(kMappingEntries, 0);
    set_marker(expected);
    return std::equal(t.begin() + kMarkerEntry, t.begin() + kMarkerEntry + kMarkerLength / 2,
                      expected.begin() + kMarkerEntry);
}

}  // namespace

std::uint16_t mapping_sum(const MappingTable& table) {
    std::uint16_t sum = 0;
    for (std::size_t n = 0; n < kSumEntry && n < table.size(); ++n) {
        // The cast wraps at each step: FFFF plus 2 gives 1.
        sum = static_cast<std::uint16_t>(sum + table[n]);
    }
    return sum;
}

bool has_marker(std::span<const std::uint8_t> second_sector) {
    return second_sector.size() >= kMarkerOffset + kMarkerLength &&
           std::memcmp(second_sector.data() + kMarkerOffset, kMarker, kMarkerLength) == 0;
}

bool mapping_table_valid(const MappingTable& table) {
    // The length test must come first, since the later ones index up to entry 65535. A fresh table
    // fails here because its entry 0 is unmapped.
    return table.size() == kMappingEntries && marker_entries(table) && table[0] != kUnmapped &&
           table[kSumEntry] == mapping_sum(table);
}

std::optional<MappingTable> decode_mapping_table(std::span<const std::uint8_t> a,
                                                 std::span<const std::uint8_t> b) {
    if (a.size() < kMappingSectorBytes || b.size() < kMappingSectorBytes) return std::nullopt;
    MappingTable t(kMappingEntries);
    constexpr std::size_t kHalf = kMappingEntries / 2;
    for (std::size_t n = 0; n < kHalf; ++n) {
        t[n] = static_cast<std::uint16_t>(a[2 * n] << 8 | a[2 * n + 1]);
        t[kHalf + n] = static_cast<std::uint16_t>(b[2 * n] << 8 | b[2 * n + 1]);
    }
    return t;
}

MappingTable fresh_mapping_table() {
    MappingTable t(kMappingEntries, kUnmapped);
    set_marker(t);
    t[kSumEntry] = mapping_sum(t);
    return t;
}

std::vector<std::uint8_t> encode_mapping_table(const MappingTable& table, bool plain) {
    MappingTable t = table;
    // A short table is padded as unmapped. Without plain no marker is added, so the table must
    // already carry it.
    t.resize(kMappingEntries, kUnmapped);
    if (plain) {
        for (std::uint16_t n = 0; n < 128; ++n) t[n] = n;
        set_marker(t);
    }
    t[kSumEntry] = mapping_sum(t);
    std::vector<std::uint8_t> out(kMappingImageBytes);
    for (std::size_t n = 0; n < kMappingEntries; ++n) {
        out[2 * n] = static_cast<std::uint8_t>(t[n] >> 8);
        out[2 * n + 1] = static_cast<std::uint8_t>(t[n]);
    }
    return out;
}

MappingChoice choose_mapping_copy(std::span<const MappingCopyRead> pairs) {
    MappingChoice out;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        out.pair = i;
        auto t = decode_mapping_table(pairs[i].a, pairs[i].b);
        if (t && mapping_table_valid(*t)) {
            out.found = true;
            out.table = std::move(*t);
            return out;
        }
    }
    // pair keeps the last index tried, or 0 for an empty span.
    out.table = fresh_mapping_table();
    return out;
}

}  // namespace kadexa::catalogue
