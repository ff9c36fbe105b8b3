/*
 * Folds runs of neighbouring catalogue slots into list rows in one forward pass. Both public
 * builders use the same loop, build, and differ just in the test that decides whether the next
 * slot belongs with the first slot of the open row. Nothing is sorted, so matching slots that are
 * not adjacent end up in separate rows. The first slot gives a row its version and folder path,
 * and the later ones add their names and slot numbers.
 */
#include "core/ui/show_items_build.h"

#include <algorithm>
#include <functional>

#include "core/catalogue/code_page.h"
#include "core/catalogue/utf8_check.h"

namespace kadexa::ui {

namespace {

constexpr std::size_t kOldWalk = 26;
constexpr std::size_t kWalk = 94;

// Bytes are counted from Info[1], so with the larger limit Info must hold at least 95 bytes.
std::size_t walk_limit(const KDX_FatData& e) {
    return e.Kind == 1 ? kOldWalk : kWalk;
}

bool empty_description(const KDX_FatData& e) {
    return e.Info[1] == 0;
}

// Two empty descriptions match whatever bytes follow their NUL. Otherwise the whole range is
// compared, bytes after a NUL included. The length comes from a alone, so both entries should be
// of the same Kind.
bool same_description(const KDX_FatData& a, const KDX_FatData& b) {
    if (empty_description(a) && empty_description(b)) return true;
    const std::size_t n = walk_limit(a);
    return std::equal(a.Info.begin() + 1, a.Info.begin() + 1 + static_cast<std::ptrdiff_t>(n),
                      b.Info.begin() + 1);
}

using Joins = std::function<bool(const KDX_FatData& first, const KDX_FatData& other)>;

std::vector<FAT_ShowItem> build(std::span<const KDX_FatData> slots, const std::string& code_page,
                                const Joins& joins) {
    std::vector<FAT_ShowItem> items;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const KDX_FatData& first = slots[i];
        if (first.Kind == 0) continue;
        FAT_ShowItem item;
        item.Name = display_text(catalogue::fat_text(first.Name), code_page);
        item.Version = display_text(
            catalogue::fat_text(first.Version) + " " + catalogue::fat_text(first.VersionExt),
            code_page);
        const DescriptionPath path = description_path(first, code_page);
        item.Path = path.levels;
        item.Levels = path.count;
        item.Index[0] = static_cast<std::uint16_t>(i + 1);
        item.IndexCount = 1;
        // A free slot or one that fails the test closes the row, even if a later slot would match.
        // With 20 matching slots in a run, the first row takes 17 and the outer loop starts a
        // second row with the other 3.
        while (item.IndexCount < static_cast<std::int32_t>(kMaxGroup) && i + 1 < slots.size() &&
               slots[i + 1].Kind != 0 && joins(first, slots[i + 1])) {
            ++i;
            item.Name += " / " + display_text(catalogue::fat_text(slots[i].Name), code_page);
            item.Index[static_cast<std::size_t>(item.IndexCount++)] =
                static_cast<std::uint16_t>(i + 1);
        }
        // The inner loop moved i along, so it now stands on the last slot that joined, or on the
        // first if none did.
        item.Space = static_cast<std::int32_t>(slots[i].Sectors);
        items.push_back(std::move(item));
    }
    return items;
}

}  // namespace

std::string display_text(std::string_view raw, const std::string& code_page) {
    if (catalogue::Isutf8str(raw)) return std::string(raw);
    return catalogue::code_page_to_utf8(raw, code_page);
}

DescriptionPath description_path(const KDX_FatData& entry, const std::string& code_page) {
    DescriptionPath out;
    if (empty_description(entry)) return out;
    const auto first = entry.Info.begin() + 1;
    const auto stop =
        std::find(first, first + static_cast<std::ptrdiff_t>(walk_limit(entry)), std::uint8_t{0});
    // Starting with one empty string makes a text without a backslash a single level. A trailing
    // backslash leaves an empty last level: "a\" gives "a" and "".
    std::vector<std::string> raw(1);
    for (auto it = first; it != stop; ++it) {
        if (*it == '\\') {
            raw.emplace_back();
        } else {
            raw.back().push_back(static_cast<char>(*it));
        }
    }
    // For "a\b\c\d\e" the part at k = 4 goes to level index 3, which becomes "d\e", and the count
    // is 4.
    for (std::size_t k = 0; k < raw.size(); ++k) {
        const std::size_t level = std::min(k, kMaxLevels - 1);
        if (k > level) out.levels[level] += "\\";
        out.levels[level] += raw[k];
    }
    out.count = static_cast<std::uint8_t>(std::min(raw.size(), kMaxLevels));
    for (std::string& level : out.levels) level = display_text(level, code_page);
    return out;
}

std::vector<FAT_ShowItem> build_show_items_out(std::span<const KDX_FatData> slots,
                                               const std::string& code_page) {
    // Sectors is tested on the joining slot alone; a first slot with 0 sectors still opens a row.
    return build(slots, code_page, [](const KDX_FatData& first, const KDX_FatData& other) {
        return other.Sectors != 0 && other.Start == first.Start;
    });
}

std::vector<FAT_ShowItem> build_show_items_in(std::span<const KDX_FatData> slots,
                                              const std::string& code_page) {
    return build(slots, code_page, [](const KDX_FatData& first, const KDX_FatData& other) {
        // Kind is compared before the descriptions, so one walk limit fits both entries.
        const bool groupable = first.Kind >= 1 && first.Kind <= 3;
        return groupable && other.Kind == first.Kind && other.Start == first.Start &&
               same_description(first, other);
    });
}

}  // namespace kadexa::ui
