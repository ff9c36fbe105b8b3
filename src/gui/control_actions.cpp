// The action table. A check box's tick and a list's selection reach the model by themselves;
// a row here is needed only where the program reacts.
#include "gui/control_actions.h"

#include <array>

namespace kadexa::gui {

namespace {

// The array takes its length from the rows, so adding one needs no count to be changed. A control
// can have several rows, one for each event: StringGrid1 has Click and DoubleClick. Control names
// are plain text, so a misspelled one still compiles and simply does not match, while a misspelled
// handler stops the build. The event column decides when a handler runs, not the handler's name:
// UpDown_ReadStartAddrClick runs on Change, and so does ListView_FAT_OUTSelectItem.
constexpr std::array kActions = {
    ControlAction{"Button_Debug_Window_Switch", UserEvent::Click,
                  &TForm_MAIN::Button_Debug_Window_SwitchClick},
    ControlAction{"Button_Debug_Clear", UserEvent::Click, &TForm_MAIN::Button_Debug_ClearClick},
    ControlAction{"PageControl_KDX", UserEvent::Change, &TForm_MAIN::PageControl_KDXChange},
    ControlAction{"TreeView_FAT_OUT", UserEvent::Change, &TForm_MAIN::TreeView_FAT_OUTChange},
    ControlAction{"TreeView_FAT_IN", UserEvent::Change, &TForm_MAIN::TreeView_FAT_INChange},
    ControlAction{"TreeView_FAT_OUT", UserEvent::Enter, &TForm_MAIN::TreeView_FAT_OUTEnter},
    ControlAction{"TreeView_FAT_IN", UserEvent::Enter, &TForm_MAIN::TreeView_FAT_INEnter},
    ControlAction{"ListView_FAT_OUT", UserEvent::Change, &TForm_MAIN::ListView_FAT_OUTSelectItem},
    ControlAction{"ListView_FAT_IN", UserEvent::Change, &TForm_MAIN::ListView_FAT_INSelectItem},
    ControlAction{"ListView_FAT_OUT", UserEvent::DoubleClick,
                  &TForm_MAIN::ListView_FAT_OUTDblClick},
    ControlAction{"ListView_FAT_IN", UserEvent::DoubleClick, &TForm_MAIN::ListView_FAT_INDblClick},
    ControlAction{"Button_SelectAll_OUT", UserEvent::Click, &TForm_MAIN::Button_SelectAll_OUTClick},
    ControlAction{"Button_SelectAll_IN", UserEvent::Click, &TForm_MAIN::Button_SelectAll_INClick},
    ControlAction{"Button_ClearAll_OUT", UserEvent::Click, &TForm_MAIN::Button_ClearAll_OUTClick},
    ControlAction{"Button_ClearAll_IN", UserEvent::Click, &TForm_MAIN::Button_ClearAll_INClick},
    ControlAction{"Button_DEL", UserEvent::Click, &TForm_MAIN::Button_DELClick},
    ControlAction{"Button_DeleteIN", UserEvent::Click, &TForm_MAIN::Button_DeleteINClick},
    ControlAction{"Button_Install", UserEvent::Click, &TForm_MAIN::Button_InstallClick},
    ControlAction{"Button_Copy2Card", UserEvent::Click, &TForm_MAIN::Button_Copy2CardClick},
    ControlAction{"Button1", UserEvent::Click, &TForm_MAIN::Button1Click},
    ControlAction{"Button_Erase", UserEvent::Click, &TForm_MAIN::Button_EraseClick},
    ControlAction{"Button_Program", UserEvent::Click, &TForm_MAIN::Button_ProgramClick},
    ControlAction{"Button_Verify", UserEvent::Click, &TForm_MAIN::Button_VerifyClick},
    ControlAction{"Button_CHECK", UserEvent::Click, &TForm_MAIN::Button_CHECKClick},
    ControlAction{"Button_Auto", UserEvent::Click, &TForm_MAIN::Button_AutoClick},
    ControlAction{"Button_Read", UserEvent::Click, &TForm_MAIN::Button_ReadClick},
    ControlAction{"Button_QC", UserEvent::Click, &TForm_MAIN::Button_QCClick},
    ControlAction{"Button_QC_Blank", UserEvent::Click, &TForm_MAIN::Button_QC_BlankClick},
    ControlAction{"Button_QC_Loop", UserEvent::Click, &TForm_MAIN::Button_QC_LoopClick},
    ControlAction{"Button3", UserEvent::Click, &TForm_MAIN::Button3Click},
    ControlAction{"Button_CF_test", UserEvent::Click, &TForm_MAIN::Button_CF_testClick},
    ControlAction{"UpDown_ReadStartAddr", UserEvent::Change,
                  &TForm_MAIN::UpDown_ReadStartAddrClick},
    ControlAction{"UpDown_ReadStopAddr", UserEvent::Change, &TForm_MAIN::UpDown_ReadStopAddrClick},
    ControlAction{"SpeedButton1", UserEvent::Click, &TForm_MAIN::SpeedButton1Click},
    ControlAction{"SpeedButton2", UserEvent::Click, &TForm_MAIN::SpeedButton2Click},
    ControlAction{"SpeedButton3", UserEvent::Click, &TForm_MAIN::SpeedButton3Click},
    ControlAction{"SpeedButton4", UserEvent::Click, &TForm_MAIN::SpeedButton4Click},
    ControlAction{"SpeedButton5", UserEvent::Click, &TForm_MAIN::SpeedButton5Click},
    ControlAction{"SpeedButton6", UserEvent::Click, &TForm_MAIN::SpeedButton6Click},
    ControlAction{"Button9", UserEvent::Click, &TForm_MAIN::Button9Click},
    ControlAction{"Button10", UserEvent::Click, &TForm_MAIN::Button10Click},
    ControlAction{"Button11", UserEvent::Click, &TForm_MAIN::Button11Click},
    ControlAction{"Button12", UserEvent::Click, &TForm_MAIN::Button12Click},
    ControlAction{"Button13", UserEvent::Click, &TForm_MAIN::Button13Click},
    ControlAction{"Button14", UserEvent::Click, &TForm_MAIN::Button14Click},
    ControlAction{"Button15", UserEvent::Click, &TForm_MAIN::Button15Click},
    ControlAction{"Button16", UserEvent::Click, &TForm_MAIN::Button16Click},
    ControlAction{"Button17", UserEvent::Click, &TForm_MAIN::Button17Click},
    ControlAction{"Button18", UserEvent::Click, &TForm_MAIN::Button18Click},
    ControlAction{"Button_BMW_Factory_install_all", UserEvent::Click,
                  &TForm_MAIN::Button_BMW_Factory_install_allClick},
    ControlAction{"Button_BMW_ProgramData_AutoDetect", UserEvent::Click,
                  &TForm_MAIN::Button_BMW_ProgramData_AutoDetectClick},
    ControlAction{"Button_BMW_Factory_Detect", UserEvent::Click,
                  &TForm_MAIN::Button_BMW_Factory_DetectClick},
    ControlAction{"Button_RD_BMW_DATA", UserEvent::Click, &TForm_MAIN::Button_RD_BMW_DATAClick},
    ControlAction{"Button_read_bmwlog", UserEvent::Click, &TForm_MAIN::Button_read_bmwlogClick},
    ControlAction{"StringGrid1", UserEvent::Click, &TForm_MAIN::StringGrid1Click},
    ControlAction{"StringGrid1", UserEvent::DoubleClick, &TForm_MAIN::StringGrid1DblClick},
    ControlAction{"Label_autoupdate_user_id", UserEvent::Click,
                  &TForm_MAIN::Label_autoupdate_user_idClick},
    ControlAction{"TreeView_FAT_PrintScreen", UserEvent::Change,
                  &TForm_MAIN::TreeView_FAT_PrintScreenChange},
    ControlAction{"Button_printscreen", UserEvent::Click, &TForm_MAIN::Button_printscreenClick},
    ControlAction{"Button_print", UserEvent::Click, &TForm_MAIN::Button_printClick},
    ControlAction{"Button_printscreen_delete", UserEvent::Click,
                  &TForm_MAIN::Button_printscreen_deleteClick},
    ControlAction{"CheckBox1", UserEvent::Click, &TForm_MAIN::CheckBox1Click},
    ControlAction{"Edit3", UserEvent::Change, &TForm_MAIN::Edit3Change},
    ControlAction{"Button4", UserEvent::Click, &TForm_MAIN::Button4Click},
    ControlAction{"Button5", UserEvent::Click, &TForm_MAIN::Button5Click},
    ControlAction{"Button6", UserEvent::Click, &TForm_MAIN::Button6Click},
    ControlAction{"Button7", UserEvent::Click, &TForm_MAIN::Button7Click},
    ControlAction{"Button8", UserEvent::Click, &TForm_MAIN::Button8Click},
};

// These rows need their own table because their handlers take the key as an argument, and an array
// holds a single row type. The two software lists differ here: ListView_FAT_OUT reacts to KeyDown
// and KeyPress, ListView_FAT_IN to KeyDown alone.
constexpr std::array kKeyActions = {
    KeyAction{"ListView_FAT_OUT", UserEvent::KeyDown, &TForm_MAIN::ListView_FAT_OUTKeyDown},
    KeyAction{"ListView_FAT_IN", UserEvent::KeyDown, &TForm_MAIN::ListView_FAT_INKeyDown},
    KeyAction{"ListView_FAT_OUT", UserEvent::KeyPress, &TForm_MAIN::ListView_FAT_OUTKeyPress},
    KeyAction{"ListView_FAT_PrintScreen", UserEvent::KeyDown,
              &TForm_MAIN::ListView_FAT_PrintScreenKeyDown},
};

// Kept apart for the same reason: the handler takes two ints. The other events of StringGrid1 are
// in kActions, so a change to that grid's behaviour may touch both tables.
constexpr std::array kCellActions = {
    CellAction{"StringGrid1", UserEvent::MouseMove, &TForm_MAIN::StringGrid1MouseMove},
};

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
