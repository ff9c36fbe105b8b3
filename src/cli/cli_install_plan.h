// install --dry-run (cli_install_plan.cpp): the placement plan of the software loaded into the
// window, as text or JSON; nothing is written to the card.
#pragma once

#include <optional>

#include "core/window/tform_main.h"

namespace kadexa::cli {

// Prints the plan for every item of the IN list, its questions answered by answer; kExitOk
// when every item would be placed or left out by an answer, kExitFailed when one is refused.
// map adds the card map with the planned writes and moves.
int print_install_plan(TForm_MAIN& f, std::optional<bool> answer, bool json, bool map);

}  // namespace kadexa::cli
