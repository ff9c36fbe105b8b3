// The view for a control of the model, chosen by its kind.
#pragma once

#include <memory>
#include <string>

#include "gui/control_view.h"

namespace kadexa::gui {

// control must be of the type its kind names (as the control list declares it).
std::unique_ptr<ControlView> make_view(const std::string& name, ControlKind kind, Control& control);

}  // namespace kadexa::gui
