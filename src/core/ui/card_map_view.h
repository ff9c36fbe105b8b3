// The window's card as a map: its catalogue or unit chains and, while the IN list holds
// software, where the install command would put it, from the plan the dry run prints.
// Example: catalogue::CardMap m = ui::card_map_of(form); for (auto& r : m.runs) draw(r);
#pragma once

#include <optional>
#include <span>
#include <string>

#include "core/catalogue/card_map.h"
#include "core/catalogue/install_plan.h"

namespace kadexa {
class TForm_MAIN;
}

namespace kadexa::ui {

// The install's plan for the IN items the row keys stand for, in row order, with every
// question answered by answer (none counts as No). Generations I to V.
[[nodiscard]] catalogue::InstallPlan plan_loaded_items(const TForm_MAIN& f,
                                                       std::span<const std::string> row_keys,
                                                       std::optional<bool> answer);

// The map of the connected card; with software loaded (I to V), the plan of installing all
// of it is drawn in. Empty (no sectors) without a card or a catalogue.
[[nodiscard]] catalogue::CardMap card_map_of(const TForm_MAIN& f);

}  // namespace kadexa::ui
