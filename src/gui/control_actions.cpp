// The action table, taken from the control list. A check box's tick and a list's selection
// reach the model by themselves; a row names a handler only where the program reacts.
#include "gui/control_actions.h"

#include <algorithm>
#include <array>

#include "core/window/controls_list.h"

namespace kadexa::gui {

namespace {

// The control list flattened: a control's marker (its name) followed by the handlers of its row.
struct RowEntry {
    std::string_view control;
    UserEvent event = UserEvent::Click;
    Handler handler = nullptr;
    KeyHandler key = nullptr;
    CellHandler cell = nullptr;
};

constexpr RowEntry marker(std::string_view control) {
    return {.control = control};
}
constexpr RowEntry on(UserEvent event, Handler h) {
    return {.control = {}, .event = event, .handler = h};
}
constexpr RowEntry on(UserEvent event, KeyHandler h) {
    return {.control = {}, .event = event, .key = h};
}
constexpr RowEntry on(UserEvent event, CellHandler h) {
    return {.control = {}, .event = event, .cell = h};
}

#define ON(event, handler) on(UserEvent::event, &TForm_MAIN::handler),
#define KADEXA_ROW(type, name, kind, parent, ...) marker(#name), __VA_ARGS__
constexpr RowEntry kRows[] = {KADEXA_CONTROLS(KADEXA_ROW)};
#undef KADEXA_ROW
#undef ON

// The entries of one handler type, each with the name of the control whose row it follows.
template <class Action, auto Field>
constexpr auto collect() {
    constexpr auto n = static_cast<std::size_t>(
        std::ranges::count_if(kRows, [](const RowEntry& r) { return r.*Field != nullptr; }));
    std::array<Action, n> out{};
    std::string_view control;
    std::size_t i = 0;
    for (const RowEntry& r : kRows) {
        if (!r.control.empty())
            control = r.control;
        else if (r.*Field)
            out[i++] = Action{control, r.event, r.*Field};
    }
    return out;
}

constexpr auto kActions = collect<ControlAction, &RowEntry::handler>();
constexpr auto kKeyActions = collect<KeyAction, &RowEntry::key>();
constexpr auto kCellActions = collect<CellAction, &RowEntry::cell>();

}  // namespace

// The span refers to the static table and copies no rows, so it stays valid for the whole run of
// the program. Rows come in table order and cannot be changed through it.
std::span<const ControlAction> control_actions() {
    return kActions;
}

// Holds the key rows alone; a caller that wants all the bindings of a control has to walk the
// three tables.
std::span<const KeyAction> key_actions() {
    return kKeyActions;
}

// With one row in the table, the span has length 1; callers should still loop over it, so that
// added rows are picked up.
std::span<const CellAction> cell_actions() {
    return kCellActions;
}

// Searches from the top and stops at the first row where both name and event agree, so a second
// row for the same pair would have no effect. The name must match exactly, including case. For
// "Button_DEL" with Click the result is Button_DELClick; with DoubleClick it is null. The result
// is a member pointer: it needs a TForm_MAIN object to be called on, and a null one must not be
// called.
Handler find_action(std::string_view control, UserEvent event) {
    for (const ControlAction& a : kActions)
        if (a.control == control && a.event == event) return a.handler;
    return nullptr;
}

// Key events have to be looked up here, because find_action does not see this table: for
// "ListView_FAT_OUT" with KeyDown it returns null, while this function returns
// ListView_FAT_OUTKeyDown. The reverse holds too, so Change on the same list gives null here.
KeyHandler find_key_action(std::string_view control, UserEvent event) {
    for (const KeyAction& a : kKeyActions)
        if (a.control == control && a.event == event) return a.handler;
    // Reached for a control with no key rows and also for one that lacks this event, such as
    // "ListView_FAT_IN" with KeyPress.
    return nullptr;
}

// The three lookups return different pointer types, so the caller picks one by the kind of event
// before it knows whether a handler exists. "StringGrid1" with MouseMove is found here, while its
// Click is found by find_action.
CellHandler find_cell_action(std::string_view control, UserEvent event) {
    for (const CellAction& a : kCellActions)
        if (a.control == control && a.event == event) return a.handler;
    return nullptr;
}

}  // namespace kadexa::gui
