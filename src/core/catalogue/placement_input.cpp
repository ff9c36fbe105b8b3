#include "core/catalogue/placement_input.h"

#include <algorithm>

#include "core/window/tform_main.h"

namespace kadexa::catalogue {

std::vector<KDX_FatData> working_slots(const TForm_MAIN& f) {
    return f.FatData_OUT.first(static_cast<std::size_t>(std::clamp<std::int64_t>(
        f.FatHeader_OUT.EntryCount, 0, SlotArray<KDX_FatData>::kMaxSlots)));
}

PlanItem plan_item_of(const TForm_MAIN& f, std::span<const std::uint16_t> in_slots) {
    PlanItem item{
        f.FatData_IN[in_slots.front()], static_cast<std::uint32_t>(in_slots.size()), 0, {}};
    for (const std::uint16_t s : in_slots) {
        item.members.push_back(f.FatData_IN[s]);
        item.extent = std::max(item.extent, f.FatData_IN[s].Sectors);
    }
    return item;
}

PlanInput plan_input_of(const TForm_MAIN& f, std::span<const KDX_FatData> slots,
                        std::span<const PlanItem> items, std::optional<bool> answer) {
    const Generation g = f.Device_Generation;
    return {.slots = slots,
            .items = items,
            .sector_count = f.Device_SectorCount,
            .free_space = f.Function_FreeSpace(),
            .compacts = g == Generation::KDX1 || g == Generation::KDX2 || g == Generation::KDX3,
            .system_name = f.SystemFileName,
            .asks_nothing = f.Edition == 4,
            .system_too_old = f.SystemTooOld,
            .answer = answer,
            .packs_with = is_mapped(g) ? &f.Mapping_Table : nullptr,
            .acts = nullptr};
}

}  // namespace kadexa::catalogue
