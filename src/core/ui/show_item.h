// FAT_ShowItem, one row of the software lists: a group of catalogue entries that share their
// data, shown with its brand, version, space and folder path.
// Example: const FAT_ShowItem& item = items[k]; item.Path[0] is the first folder level.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace kadexa::ui {

inline constexpr std::size_t kMaxLevels = 4;
inline constexpr std::size_t kMaxGroup = 17;

struct FAT_ShowItem {
    std::string Name;        // the first entry's Name, then " / " and each further entry's Name
    std::string Version;     // Version + " " + VersionExt of the first entry
    std::int32_t Space = 0;  // Sectors of the last entry of the group
    std::array<std::string, kMaxLevels> Path;  // Path[0] is level 1; levels past 4 joined by "\"
    std::uint8_t Levels = 0;                   // 0 = directly under "ROOT"
    std::array<std::uint16_t, kMaxGroup> Index{};  // catalogue slot numbers (1-based)
    std::int32_t IndexCount = 0;

    bool operator==(const FAT_ShowItem&) const = default;
};

// The row's catalogue slots, as far as its count is a sound one.
inline std::span<const std::uint16_t> slots_of(const FAT_ShowItem& item) {
    const std::size_t n = item.IndexCount <= 0 ? 0
                          : static_cast<std::size_t>(item.IndexCount) > kMaxGroup
                              ? kMaxGroup
                              : static_cast<std::size_t>(item.IndexCount);
    return std::span<const std::uint16_t>(item.Index).first(n);
}

}  // namespace kadexa::ui
