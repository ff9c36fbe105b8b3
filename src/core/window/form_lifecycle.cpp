// FormShow, the detection scheduler Timer1Timer, FormClose and the priority switch.
#include "core/app/message_ids.h"
#include "core/device/detect_state.h"
#include "core/download/auto_update_screen.h"
#include "core/download/order_network.h"
#include "core/link/serial_port.h"
#include "core/window/tform_main.h"

namespace kadexa {

// Carries the window from showing to closing, with Timer1 driving the device detection. FormShow
// arms Timer1, and each tick switches it off first, then detects, waits for a held port or waits
// for a running operation to end. While Device_Change_Deferred is set, a tick only prepares the
// detection and leaves it to the following one. Both close handlers set Closing, which makes later
// ticks return at once.
void TForm_MAIN::FormShow() {
    UI_Device_status(Msg_A(msg::kDetecting), kBlack);
    if (OS_Kind == 1)
        dialogs.message_box(BoxKind::Information, "Kadexa", Msg_A(msg::kCloseOtherPrograms),
                            BoxButtons::Ok);
    if (OS_Kind == 2 && is_sp3_driver()) {
        if (change_usb_driver()) {
            Panel1_note.caption = Msg_A(msg::kUsbDriverChanged);
            Panel1_note.left = Panel1_note.top = 0;
            Panel1_note.width = Main_Window.width;
            Panel1_note.height = Main_Window.height;
            Panel1_note.visible = true;
        } else {
            dialogs.message_box(BoxKind::Information, "Kadexa", "Usb driver change failed!",
                                BoxButtons::Ok);
        }
        // Leaves with Timer1 not armed whether the driver change worked or failed, so FormShow
        // starts no detection on this path.
        return;
    }
    Timer1.set_interval(1000);
    Timer1.set_enabled(true);
}

void TForm_MAIN::Timer1Timer() {
    if (Closing) return;
    // Off until a branch below arms it again, so a finished detection is not repeated by the next
    // tick.
    Timer1.set_enabled(false);
    if (!Device_Change_Deferred) {
        if (detection().Port_Watch && !Blocked_Port_Freed()) {
            Timer1.set_enabled(true);  // the held port is looked at again on the next tick
            return;
        }
        detection().Port_Watch = false;
        Button_detect_deviceClick();
        if (Edition == kEditionAutoUpdate) {
            if (Device_Connected) {
                Timer2.set_interval(100);
                Timer2.set_enabled(true);
            } else {
                Timer2.set_enabled(false);
                autoupdate_panel_base.visible = true;
                AutoUpdate_Show(*this, Panel2);
            }
        }
        return;
    }
    if (Operation_Busy) {
        // A notice that came during the operation is kept until it ends and handled then, so
        // that a card pulled (or plugged in again) meanwhile is not shown as it was before.
        Timer1.set_enabled(true);
        return;
    }
    UI_Device_status(Msg_A(msg::kDetecting), kBlack);
    // A connected card is looked at again after 100 ms, while a search without one waits a full
    // second.
    Timer1.set_interval(Device_Connected ? 100 : 1000);
    Timer1.set_enabled(true);
    // With the flag cleared, the next tick takes the detection branch. The busy branch above
    // returns before this line, so a notice stays pending as long as the operation runs.
    Device_Change_Deferred = false;
}

void TForm_MAIN::FormCloseQuery() {
    Closing = true;
    Order_Requests_Cancel(*this);
}

void TForm_MAIN::FormClose() {
    Closing = true;
    // The timers stop before the port is closed and the images are emptied, so that no tick works
    // on what is being taken down.
    Timer1.set_enabled(false);
    Timer2.set_enabled(false);
    Timer_download.set_enabled(false);
    Timer_download_check.set_enabled(false);
    Order_Reset_At_Close(*this);
    // The leave command goes out over Comm1, so it must come before the port is closed.
    Device_Leave();
    if (Comm1) Comm1->close();
    Form_Wait.Close();
    Mapping_Image.clear();
    Card_Image.clear();
    Partner_Save.clear();
    Written_Back.clear();
}

// A lower nice value means a higher priority, so mode 2 (-5) ranks above mode 1 (0). Any other
// mode, an OS_Kind outside 2 to 4 or an empty Priority_Setter changes nothing.
void TForm_MAIN::SetPriority(int mode) {
    if (OS_Kind != 2 && OS_Kind != 3 && OS_Kind != 4) return;
    if (!Priority_Setter) return;
    if (mode == 1) Priority_Setter(0);
    if (mode == 2) Priority_Setter(-5);
}

void TForm_MAIN::PageControl_KDXChange() {
    ItemFAT_OUT();
}

}  // namespace kadexa
