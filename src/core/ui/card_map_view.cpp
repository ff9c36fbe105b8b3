#include "core/ui/card_map_view.h"

#include <algorithm>
#include <vector>

#include "core/fs6/unit_map.h"
#include "core/ui/folder_list.h"
#include "core/ui/list_rows.h"
#include "core/window/tform_main.h"

namespace kadexa::ui {
namespace {

bool compacts(Generation g) {
    return g == Generation::KDX1 || g == Generation::KDX2 || g == Generation::KDX3;
}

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

catalogue::InstallPlan plan_loaded_items(const TForm_MAIN& f, std::span<const std::string> row_keys,
                                         std::optional<bool> answer) {
    std::vector<catalogue::PlanItem> items;
    for (const std::size_t k : items_of_rows(f.ShowItems_IN, row_keys)) {
        const FAT_ShowItem& item = f.ShowItems_IN[k];
        if (item.IndexCount < 1) continue;
        const auto count = static_cast<std::uint32_t>(
            std::min<std::int32_t>(item.IndexCount, static_cast<std::int32_t>(kMaxGroup)));
        // A group takes the place of its largest entry.
        std::uint32_t extent = 0;
        for (std::uint32_t e = 0; e < count; ++e)
            extent = std::max(extent, f.FatData_IN[item.Index[e]].Sectors);
        items.push_back({f.FatData_IN[item.Index[0]], count, extent});
    }
    const std::vector<KDX_FatData> catalogue_now = f.FatData_OUT.first(slot_count(f));
    return catalogue::plan_install(
        {.slots = catalogue_now,
         .items = items,
         .sector_count = f.Device_SectorCount,
         .free_space = f.Function_FreeSpace(),
         .compacts = compacts(f.Device_Generation),
         .system_name = f.SystemFileName,
         .asks_nothing = f.Edition == 4,
         .system_too_old = f.SystemTooOld,
         .answer = answer,
         .packs_with = is_mapped(f.Device_Generation) ? &f.Mapping_Table : nullptr});
}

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
