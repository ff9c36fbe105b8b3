// The window's side of a placement plan: the working catalogue, a loaded item's IN entries
// and the card's placement settings, the one input both the install and its dry run decide from.
// Example: PlanItem i = plan_item_of(form, slots); InstallPlan p = place_items(plan_input_of(...));
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/catalogue/install_plan.h"

namespace kadexa {
class TForm_MAIN;
}

namespace kadexa::catalogue {

// Slots 1..EntryCount of the working catalogue (the count clamped to the slots there can be).
[[nodiscard]] std::vector<KDX_FatData> working_slots(const TForm_MAIN& f);

// The loaded item made of the IN entries in_slots (at least one): its first entry, all of
// them, and the sectors of the largest, which holds the item's data.
[[nodiscard]] PlanItem plan_item_of(const TForm_MAIN& f, std::span<const std::uint16_t> in_slots);

// The plan's input for items on slots (the working catalogue), with the card's settings: its
// size and free space, whether it compacts, the system name, the edition's questions, the
// old-system refusal, and for a mapped card the table its catalogue write packs with.
[[nodiscard]] PlanInput plan_input_of(const TForm_MAIN& f, std::span<const KDX_FatData> slots,
                                      std::span<const PlanItem> items, std::optional<bool> answer);

}  // namespace kadexa::catalogue
