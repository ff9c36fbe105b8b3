// What a person's action on a control runs in TForm_MAIN: one entry per control and event,
// generated from the handlers each row of the control list names (core/window/controls_list.h).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "core/window/tform_main.h"
#include "gui/control_view.h"

namespace kadexa::gui {

using Handler = void (TForm_MAIN::*)();
// Takes the key of a KeyDown or KeyPress event.
using KeyHandler = void (TForm_MAIN::*)(std::uint16_t);
// Takes the column and row of a MouseMove event.
using CellHandler = void (TForm_MAIN::*)(int, int);

struct ControlAction {
    std::string_view control;
    UserEvent event;
    Handler handler;
};

struct KeyAction {
    std::string_view control;
    UserEvent event;  // KeyDown or KeyPress
    KeyHandler handler;
};

struct CellAction {
    std::string_view control;
    UserEvent event;  // MouseMove
    CellHandler handler;
};

std::span<const ControlAction> control_actions();
std::span<const KeyAction> key_actions();
std::span<const CellAction> cell_actions();

// The handler of a control's event; null when the event only updates the model.
Handler find_action(std::string_view control, UserEvent event);
KeyHandler find_key_action(std::string_view control, UserEvent event);
CellHandler find_cell_action(std::string_view control, UserEvent event);

}  // namespace kadexa::gui
