// The auto-update station's panels and buttons.
#include "core/download/auto_update_screen.h"

#include "core/download/auto_update_state.h"
#include "core/download/order_paths.h"
#include "core/window/tform_main.h"

namespace kadexa {

// Handles the auto-update station's panels and buttons and the helpers its timer driver shares.
// The user goes from the serial entry on Panel2 to the login on Panel3; Button5Click stores the
// login and starts Timer2, whose handler does the network and file work. Buttons and driver
// communicate through fields of the form: the login, the order request flag and the timer.
void AutoUpdate_Captions(TForm_MAIN& f) {
    f.Label5.caption = f.Msg_B(46);
    f.CheckBox1.caption = f.Msg_B(56);
    f.Label12.caption = f.Msg_B(62);
    f.Label6.caption = f.Msg_B(47);
    f.Label7.caption = f.Msg_B(48);
    f.Button4.caption = f.Button5.caption = f.Msg_B(58);
    f.Button6.caption = f.Msg_B(59);
    f.Button7.caption = f.Msg_B(60);
    f.Button8.caption = f.Msg_B(57);
    f.Memo3.lines = {f.Msg_B(49), f.Msg_B(50), f.Msg_B(51)};
    f.Label8.caption = "Programming";
    f.Label9.caption = "Verify";
    f.Button4.enabled = false;
    AutoUpdate_Show(f, f.Panel2);
}

void AutoUpdate_Show(TForm_MAIN& f, Panel& panel) {
    // Hiding all five before showing one keeps a single panel visible, whichever was up before.
    for (Panel* p : {&f.Panel1, &f.Panel2, &f.Panel3, &f.Panel4, &f.Panel5}) p->visible = false;
    panel.visible = true;
}

void AutoUpdate_Show_Login(TForm_MAIN& f) {
    // The caption is set only with a tool connected; otherwise the label is hidden and its old
    // text does not matter.
    f.Label13.visible = f.Device_Connected;
    if (f.Device_Connected) f.Label13.caption = f.Msg_B(63) + f.StaticText_ID.caption;
    AutoUpdate_Show(f, f.Panel3);
}

void AutoUpdate_Start_Timer2(TForm_MAIN& f, int ms) {
    // The interval is set before enabling, so the timer does not start with the previous step's
    // delay.
    f.Timer2.set_interval(ms);
    f.Timer2.set_enabled(true);
}

std::optional<std::string> AutoUpdate_Serial(const TForm_MAIN& f) {
    // A connected tool's serial takes precedence over the typed one, which is then ignored.
    return order::normal_serial(f.Device_Connected ? f.Device_SN_Hex : f.Edit3.caption);
}

std::string AutoUpdate_Vantrel_Dir(const TForm_MAIN& f) {
    // An empty setting falls back to the program's own folder. The closing slash is guaranteed
    // because callers append names directly: "/opt/v" becomes "/opt/v/".
    std::string dir = f.Settings_List.Value(kVantrelDirKey);
    if (dir.empty()) return f.Program_Dir + "vantrel/";
    if (dir.back() != '/') dir += '/';
    return dir;
}

std::string AutoUpdate_State_Path(const TForm_MAIN& f, const std::string& serial) {
    return AutoUpdate_Vantrel_Dir(f) + "info/KDX3_" + serial;
}

void AutoUpdate_Message(TForm_MAIN& f, const std::string& text) {
    f.dialogs.message_box(BoxKind::Information, f.Msg_B(44), text, BoxButtons::Ok);
}

namespace {

void update_enter_button(TForm_MAIN& f) {
    // Called from both change handlers, since either the tick or the text can change the answer.
    f.Button4.enabled = f.CheckBox1.checked && !f.Edit3.caption.empty();
}

}  // namespace

void TForm_MAIN::Button4Click() {
    // The typed serial names the state file, so only a plain one goes on.
    if (!order::normal_serial(Edit3.caption)) {
        AutoUpdate_Message(*this, Msg_B(61));
        return;
    }
    // Only the panel changes here; the timer waits for Button5Click.
    AutoUpdate_Show_Login(*this);
}

void TForm_MAIN::Button5Click() {
    auto_update().AutoUpdate_User_ID = Edit1.caption;
    auto_update().AutoUpdate_User_Pswd = MaskEdit1.caption;
    if (!Timer2.enabled()) AutoUpdate_Start_Timer2(*this, 100);
}

void TForm_MAIN::Button6Click() {
    auto_update().AutoUpdate_Order_Request = 1;
    auto_update().AutoUpdate_Order_Serial = AutoUpdate_Serial(*this).value_or("");
    AutoUpdate_Start_Timer2(*this, 100);
}

void TForm_MAIN::Button7Click() {
    auto_update().AutoUpdate_Order_Request = 0;
    AutoUpdate_Show(*this, Panel2);
}

void TForm_MAIN::Button8Click() {
    // Ends the polling only. The state file keeps its "001", so a later tick for this serial
    // resumes the wait.
    Timer2.set_enabled(false);
    AutoUpdate_Show(*this, Panel2);
}

void TForm_MAIN::CheckBox1Click() {
    update_enter_button(*this);
}

void TForm_MAIN::Edit3Change() {
    update_enter_button(*this);
}

}  // namespace kadexa
