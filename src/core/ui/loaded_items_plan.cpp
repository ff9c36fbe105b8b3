#include "core/ui/loaded_items_plan.h"

#include <vector>

#include "core/catalogue/placement_input.h"
#include "core/ui/folder_list.h"
#include "core/window/tform_main.h"

namespace kadexa::ui {

catalogue::InstallPlan plan_loaded_items(const TForm_MAIN& f, std::span<const std::string> row_keys,
                                         std::optional<bool> answer) {
    std::vector<catalogue::PlanItem> items;
    for (const std::size_t k : items_of_rows(f.ShowItems_IN, row_keys))
        // A row without entries has nothing to place, in the install as here.
        if (const auto slots = slots_of(f.ShowItems_IN[k]); !slots.empty())
            items.push_back(catalogue::plan_item_of(f, slots));
    const std::vector<KDX_FatData> catalogue_now = catalogue::working_slots(f);
    return catalogue::plan_install(catalogue::plan_input_of(f, catalogue_now, items, answer));
}

}  // namespace kadexa::ui
