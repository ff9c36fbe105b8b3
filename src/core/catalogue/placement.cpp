#include "core/catalogue/placement.h"

#include <algorithm>
#include <map>

namespace kadexa::catalogue {

bool is_system_name(std::string_view name, std::string_view system_name) {
    // Every string starts with an empty one, so without the first test an empty system name would
    // match every item.
    return !system_name.empty() && name.starts_with(system_name);
}

bool system_version_refused(std::string_view version) {
    if (!version.starts_with("91")) return false;
    const auto at = [&](std::size_t i) { return i < version.size() ? version[i] : '\0'; };
    for (std::size_t i = 0; i < version.size(); ++i) {
        if (version[i] != 'V' && version[i] != 'v') continue;
        const char major = at(i + 1);
        // 91V3.4 is refused because 4 is below 5, while 91V3.5 passes; 91V3 is refused because the
        // missing character reads as zero.
        if (major < '3' || (major == '3' && at(i + 3) < '5')) return true;
    }
    return false;
}

std::uint32_t group_extent(std::span<const KDX_FatData> slots, std::uint32_t start) {
    std::uint32_t extent = 0;
    for (const KDX_FatData& e : slots)
        if (holds_sectors(e) && e.Start == start) extent = std::max(extent, e.Sectors);
    return extent;
}

std::optional<std::size_t> next_above(std::span<const KDX_FatData> slots, std::uint32_t start) {
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const KDX_FatData& e = slots[i];
        if (!holds_sectors(e) || e.Start <= start) continue;
        // The <= lets a later slot replace an equal Start, which gives the highest slot among
        // equals.
        if (!best || e.Start <= slots[*best - 1].Start) best = i + 1;
    }
    return best;
}

std::optional<std::size_t> next_below(std::span<const KDX_FatData> slots, std::uint32_t start) {
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const KDX_FatData& e = slots[i];
        if (!holds_sectors(e) || e.Start >= start) continue;
        if (!best || e.Start >= slots[*best - 1].Start) best = i + 1;
    }
    return best;
}

std::uint64_t end_of_last(std::span<const KDX_FatData> slots) {
    const KDX_FatData* last = nullptr;
    for (const KDX_FatData& e : slots)
        if (holds_sectors(e) && (!last || e.Start > last->Start)) last = &e;
    return last ? std::uint64_t{last->Start} + group_extent(slots, last->Start) : 0;
}

std::uint64_t first_fit(std::span<const KDX_FatData> slots, std::uint32_t size) {
    if (slots.empty()) return 0;
    std::size_t v = 1;
    for (;;) {
        const KDX_FatData& low = slots[v - 1];
        const std::optional<std::size_t> w = next_above(slots, low.Start);
        if (!w) return end_of_last(slots);
        const std::uint32_t extent = group_extent(slots, low.Start);
        const std::int64_t gap = std::int64_t{slots[*w - 1].Start} - low.Start - extent;
        if (gap >= std::int64_t{size}) return std::uint64_t{low.Start} + extent;
        v = *w;
    }
}

bool system_fits(std::span<const KDX_FatData> slots, std::uint32_t size,
                 std::uint32_t sector_count) {
    std::uint32_t limit = sector_count;
    // Entries sharing slot 1's Start do not lower the limit. With others at 40 and 64 on a card of
    // 100, size 40 fits and 41 does not.
    for (std::size_t i = 1; i < slots.size(); ++i)
        if (holds_sectors(slots[i]) && slots[i].Start != slots[0].Start)
            limit = std::min(limit, slots[i].Start);
    return size <= limit;
}

std::uint64_t packed_free(std::span<const KDX_FatData> slots, std::uint32_t sector_count) {
    std::map<std::uint32_t, std::uint32_t> by_start;
    for (const KDX_FatData& e : slots)
        if (holds_sectors(e)) by_start[e.Start] = std::max(by_start[e.Start], e.Sectors);
    std::uint64_t used = 0;
    for (const auto& [start, sectors] : by_start) used += sectors;
    // Gives 0 when the entries exceed the card, where the unsigned subtraction would wrap.
    return used < sector_count ? sector_count - used : 0;
}

// A removed entry has Kind 0 and no longer counts as a duplicate.
bool has_same_entry(std::span<const KDX_FatData> slots, const KDX_FatData& item) {
    for (const KDX_FatData& e : slots)
        if (holds_sectors(e) && fat_text(e.Name) == fat_text(item.Name) &&
            fat_text(e.Version) == fat_text(item.Version))
            return true;
    return false;
}

}  // namespace kadexa::catalogue
