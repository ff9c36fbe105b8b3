// The window's card as a map: its catalogue or unit chains and, while the IN list holds
// software, where the install command would put it, from the plan the dry run prints.
// Example: catalogue::CardMap m = ui::card_map_of(form); for (auto& r : m.runs) draw(r);
#pragma once

#include "core/catalogue/card_map.h"

namespace kadexa {
class TForm_MAIN;
}

namespace kadexa::ui {

// The map of the connected card; with software loaded (I to V), the plan of installing all
// of it is drawn in. Empty (no sectors) without a card or a catalogue.
[[nodiscard]] catalogue::CardMap card_map_of(const TForm_MAIN& f);

}  // namespace kadexa::ui
