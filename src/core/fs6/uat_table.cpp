// The unit allocation table's format.
#include "core/fs6/uat_table.h"

#include <algorithm>

namespace kadexa::fs6 {

namespace {

// Builds, checks and converts the allocation table. In memory it is an array of 32-bit entries; on
// the card each unit holds 16,384 of them as big-endian words. The last two entries are the marker
// and a check word that brings the sum of all entries to 0 modulo 2^32, so a change to any entry
// calls for refresh_check_word before encoding.
std::uint32_t be32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// Units first..last − 1 linked in order, the last ending the chain.
void link_run(Tables& t, std::uint32_t first, std::uint32_t last) {
    // For first = 3 and last = 6 this sets 3 to 4, 4 to 5 and 5 to 0; an empty run sets nothing.
    for (std::uint32_t u = first; u < last; ++u) set_uat(t, u, u + 1 < last ? u + 1 : 0);
}

}  // namespace

void format_uat(Tables& t) {
    const std::uint32_t a = t.layout.aligned;
    link_run(t, 0, t.D());
    link_run(t, t.D(), t.N - t.T());
    link_run(t, t.N - t.T(), t.N);
    // Stops at entry a - 3, leaving the last two for the marker and the check word.
    for (std::uint32_t u = t.N; u + 2 < a; ++u) set_uat(t, u, kNoUnit);
    set_uat(t, a - 2, kMarker);
    // Must come last, since it sums every entry before it, the marker included.
    set_uat(t, a - 1, check_word_for(t.UnitAllocTable));
}

std::uint32_t uat_sum(std::span<const std::uint32_t> entries) {
    std::uint32_t sum = 0;
    for (std::uint32_t v : entries) sum += v;
    return sum;
}

std::uint32_t check_word_for(std::span<const std::uint32_t> entries) {
    if (entries.empty()) return 0;
    // The old check word is left out of the sum. Entries 1 and 2 before it give 0xFFFFFFFD, and
    // all three then wrap to 0.
    return 0u - uat_sum(entries.first(entries.size() - 1));
}

bool uat_check_ok(std::span<const std::uint32_t> entries) {
    return entries.size() >= 2 && entries[entries.size() - 2] == kMarker && uat_sum(entries) == 0;
}

void refresh_check_word(Tables& t) {
    const std::uint32_t a = t.layout.aligned;
    const std::uint32_t want = check_word_for(t.UnitAllocTable);
    if (t.UnitAllocTable[a - 1] != want) set_uat(t, a - 1, want);
}

void encode_uat_unit(std::span<const std::uint32_t> entries, std::uint32_t k,
                     std::span<std::uint8_t> out) {
    std::fill(out.begin(), out.end(), 0);
    const std::size_t first = std::size_t{k} * kUatEntriesPerUnit;
    for (std::size_t i = 0; i < kUatEntriesPerUnit && 4 * i + 3 < out.size(); ++i) {
        // Entries past the table's end are written as 0, whereas decode_uat_unit refuses a unit
        // that does not fit whole.
        const std::uint32_t v = first + i < entries.size() ? entries[first + i] : 0;
        out[4 * i] = static_cast<std::uint8_t>(v >> 24);
        out[4 * i + 1] = static_cast<std::uint8_t>(v >> 16);
        out[4 * i + 2] = static_cast<std::uint8_t>(v >> 8);
        out[4 * i + 3] = static_cast<std::uint8_t>(v);
    }
}

bool decode_uat_unit(std::span<const std::uint8_t> unit, std::uint32_t k,
                     std::span<std::uint32_t> entries) {
    const std::size_t first = std::size_t{k} * kUatEntriesPerUnit;
    if (unit.size() != kUnitBytes || first + kUatEntriesPerUnit > entries.size()) return false;
    for (std::size_t i = 0; i < kUatEntriesPerUnit; ++i)
        entries[first + i] = be32(unit.data() + 4 * i);
    return true;
}

bool uat_marker_present(std::span<const std::uint8_t> last_unit) {
    return last_unit.size() == kUnitBytes && be32(last_unit.data() + kMarkerOffset) == kMarker;
}

}  // namespace kadexa::fs6
