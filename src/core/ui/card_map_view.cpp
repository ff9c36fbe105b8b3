#include "core/ui/card_map_view.h"

#include <algorithm>
#include <vector>

#include "core/fs6/unit_map.h"
#include "core/ui/folder_list.h"
#include "core/ui/list_rows.h"
#include "core/ui/loaded_items_plan.h"
#include "core/window/tform_main.h"

namespace kadexa::ui {
namespace {

std::size_t slot_count(const TForm_MAIN& f) {
    return static_cast<std::size_t>(
        std::clamp<std::int64_t>(f.FatHeader_OUT.EntryCount, 0, SlotArray<KDX_FatData>::kMaxSlots));
}

// The mapped cards keep their table copies above the logical space.
std::uint32_t card_sectors(const TForm_MAIN& f) {
    if (!is_mapped(f.Device_Generation)) return f.Device_SectorCount;
    const std::uint32_t top = std::max(f.MapLast_B, f.MapSector_B);
    return std::max<std::uint32_t>(top + 1u, f.Device_SectorCount);
}

}  // namespace

catalogue::CardMap card_map_of(const TForm_MAIN& f) {
    if (!f.Device_Connected) return {};
    if (f.Device_Generation == Generation::KDX6) return fs6::unit_map(f.KDX6_Tables);
    const std::size_t n = slot_count(f);
    const std::vector<KDX_FatData> slots = f.FatData_OUT.first(n);
    const std::vector<std::uint8_t> marks = f.NewMark_OUT.first(n);
    std::vector<std::string> keys;
    for (const ListItem& row : f.ListView_FAT_IN.items)
        if (std::string key = row_key(row); !key.empty()) keys.push_back(std::move(key));
    std::optional<catalogue::InstallPlan> plan;
    if (!keys.empty()) plan = plan_loaded_items(f, keys, std::nullopt);
    return catalogue::fat_card_map({.slots = slots,
                                    .sector_count = f.Device_SectorCount,
                                    .card_sectors = card_sectors(f),
                                    // Packing renumbers the slots of a mapped card's plan.
                                    .new_marks = plan && is_mapped(f.Device_Generation)
                                                     ? std::span<const std::uint8_t>{}
                                                     : std::span<const std::uint8_t>(marks),
                                    .plan = plan ? &*plan : nullptr});
}

}  // namespace kadexa::ui
