// The action table. A check box's tick and a list's selection reach the model by themselves;
// a row here is needed only where the program reacts.
#include "gui/control_actions.h"

#include <array>

namespace kadexa::gui {

namespace {

constexpr std::array kActions = {
    ControlAction{"Button_Debug_Window_Switch", UserEvent::Click,
                  &TForm_MAIN::Button_Debug_Window_SwitchClick},
    ControlAction{"Button_Debug_Clear", UserEvent::Click, &TForm_MAIN::Button_Debug_ClearClick},
    ControlAction{"PageControl_KDX", UserEvent::Change, &TForm_MAIN::PageControl_KDXChange},
    ControlAction{"Button_Program", UserEvent::Click, &TForm_MAIN::Button_ProgramClick},
    ControlAction{"Button_Verify", UserEvent::Click, &TForm_MAIN::Button_VerifyClick},
    ControlAction{"Button_CHECK", UserEvent::Click, &TForm_MAIN::Button_CHECKClick},
    ControlAction{"Button_Auto", UserEvent::Click, &TForm_MAIN::Button_AutoClick},
    ControlAction{"Button_Read", UserEvent::Click, &TForm_MAIN::Button_ReadClick},
    ControlAction{"UpDown_ReadStartAddr", UserEvent::Change,
                  &TForm_MAIN::UpDown_ReadStartAddrClick},
    ControlAction{"UpDown_ReadStopAddr", UserEvent::Change, &TForm_MAIN::UpDown_ReadStopAddrClick},
};

}  // namespace

std::span<const ControlAction> control_actions() {
    return kActions;
}

Handler find_action(std::string_view control, UserEvent event) {
    for (const ControlAction& a : kActions)
        if (a.control == control && a.event == event) return a.handler;
    return nullptr;
}

}  // namespace kadexa::gui
