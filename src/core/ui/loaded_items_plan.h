// The install's plan for the IN list's rows: what the dry run prints and the card map draws,
// from the same input the install command places with.
// Example: InstallPlan p = ui::plan_loaded_items(form, ui::selected_keys(list), true);
#pragma once

#include <optional>
#include <span>
#include <string>

#include "core/catalogue/install_plan.h"

namespace kadexa {
class TForm_MAIN;
}

namespace kadexa::ui {

// The plan for the IN items the row keys stand for, in row order, with every question
// answered by answer (none counts as No). Generations I to V.
[[nodiscard]] catalogue::InstallPlan plan_loaded_items(const TForm_MAIN& f,
                                                       std::span<const std::string> row_keys,
                                                       std::optional<bool> answer);

}  // namespace kadexa::ui
