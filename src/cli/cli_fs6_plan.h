// install --dry-run on a Kadexa VI card (cli_fs6_plan.cpp): which units each loaded file
// would take, worked out on a copy of the card's tables; nothing is written.
#pragma once

#include "core/window/tform_main.h"

namespace kadexa::cli {

// Prints the plan for every item of the IN list, system software first, as text or JSON;
// kExitOk when every item would be placed (or left, the card holding it already),
// kExitFailed when one is refused.
int print_fs6_install_plan(TForm_MAIN& f, bool json);

}  // namespace kadexa::cli
