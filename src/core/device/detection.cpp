// Function_Detect: the presence check of a connected cartridge, or a port scan followed by
// the catalogue read; ends in the connected or the not-connected control state.
#include <unistd.h>

#include "core/app/message_ids.h"
#include "core/device/detect_state.h"
#include "core/device/detect_ui.h"
#include "core/device/sector_helpers.h"
#include "core/link/protocol_constants.h"
#include "core/link/serial_port.h"
#include "core/window/tform_main.h"

namespace kadexa {

namespace {

constexpr int kPortWatchMs = 1000;

bool Presence_Check(TForm_MAIN& f) {
    using namespace protocol;
    // In its command mode generation VI takes the framed command behind a length byte.
    if (f.Device_Generation == Generation::KDX6)
        return Send_Framed(f, {0x02, 0x81, kPresence}, 0, kPresenceTotalMs, kPresenceTryMs);
    return Send_Framed(f, {0x81, kPresence}, 0, kPresenceTotalMs, kPresenceTryMs);
}

void Read_Card_Catalogue(TForm_MAIN& f) {
    switch (f.Device_Generation) {
        case Generation::KDX4:
        case Generation::KDX5:
            if (!f.Function_Read_MAPPING_TABLE() || !f.Function_ReadFAT())
                f.Device_Connected = false;
            break;
        case Generation::KDX6_Pre_Command: {
            f.Device_Connected = false;
            f.Device_Generation = Generation::KDX6;
            f.KDX6_enter_KDX6_CMD_mode();
            f.Device_Connected = true;
            if (!f.KDX6_Read_alloc_table() || !f.KDX6_Function_ReadFAT())
                f.Device_Connected = false;
            else
                f.KDX6_Match_check_free_space();
            // A card refused for its size or check word was already offered a format.
            if (f.Device_Connected || f.KDX6_Mount_Refused) break;
            if (f.dialogs.message_box(BoxKind::Confirmation, "Kadexa",
                                      f.Msg_A(msg::kFileSystemTooOld),
                                      BoxButtons::YesNo) != BoxAnswer::Yes)
                break;
            if (f.dialogs.message_box(BoxKind::Confirmation, "Kadexa",
                                      f.Msg_A(msg::kUpdateErasesAll),
                                      BoxButtons::YesNo) != BoxAnswer::Yes)
                break;
            if (f.Edition == kEditionAutoUpdate)
                f.Button_ReInitializeClick();
            else
                f.Backup_KDX5_System_file();
            f.Device_Connected = true;
            break;
        }
        default:
            if (!f.Function_ReadFAT()) f.Device_Connected = false;
            break;
    }
}

}  // namespace

bool TForm_MAIN::Function_Detect() {
    Operation_Busy = true;
    Detect_Done = false;
    Main_Window.enabled = false;
    // This detection is the one a pending tick would run.
    Timer1.set_enabled(false);
    detection().Port_Watch = false;
    bool probe_after_loss = false;

    if (Device_Connected) {
        if (Presence_Check(*this)) {
            UI_Device_status(Message_Cache[msg::kDeviceExist], kBlue);
            StaticText_Status2.caption.clear();
            Main_Window.enabled = true;
            Operation_Busy = false;
            Detect_Done = true;
            return true;
        }
        if (is_framed(Device_Generation))
            Send_Framed(*this, {0x81, protocol::kLeave}, 1, protocol::kPresenceTryMs,
                        protocol::kPresenceTryMs);
        Device_Connected = false;
        if (Comm1) Comm1->close();
        // The card may be back already on a new terminal, and its notice came while it
        // still counted as connected: the next tick looks for it.
        probe_after_loss = true;
    } else {
        Device_AuxNo_Text.clear();
        Device_SN_Text.clear();
        for (Control* c : {&StaticText_AuxNo, &StaticText_CUST_AuxNo, &StaticText_ID,
                           &StaticText_CUST_ID, &StaticText_Cus_id2})
            c->caption.clear();
        Memo1.clear();
        Last_Fault.clear();
        Memo2.clear();
        Memo1.font_colour = kBlack;
        Software_Loaded = false;
        if (Comm1) Comm1->close();
        Form_Wait.Show();  // showing empties the label: the text goes in afterwards
        Form_Wait.Label_WaitInfo.caption = Message_Cache[msg::kDetecting];
        Form_Wait.ProgressBar_Wait.position = 0;
        BMWProgData_UI(1, Message_Cache[msg::kDetecting]);
        SetPriority(2);
        Device_Connected = Function_Device();
        SetPriority(1);
        Form_Wait.ProgressBar_Wait.position = Form_Wait.ProgressBar_Wait.max;
        Form_Wait.Close();
        if (Device_Connected) Read_Card_Catalogue(*this);
    }
    // The window comes back on every way out, a failed presence check included.
    Main_Window.enabled = true;

    if (Device_Connected)
        UI_Device_Connected(*this);
    else
        UI_Device_Not_Connected(*this);
    // A port another program holds, or one this user may not open, is watched until it is
    // freed; then it is probed again without waiting for a device notice.
    detection().Port_Watch = !Device_Connected && !detection().Port_Blocked.empty();
    if (detection().Port_Watch || probe_after_loss) {
        Timer1.set_interval(kPortWatchMs);
        Timer1.set_enabled(true);
    }
    Operation_Busy = false;
    Detect_Done = true;
    return Device_Connected;
}

bool TForm_MAIN::Blocked_Port_Freed() {
    for (const BlockedPort& b : detection().Port_Blocked) {
        if (b.error == OpenError::Busy) {
            if (!detection().Port_Facts || detection().Port_Facts(b.port).holder.empty())
                return true;
        } else if (::access(b.port.c_str(), R_OK | W_OK) == 0) {
            return true;
        }
    }
    return false;
}

bool TForm_MAIN::Device_Port_Lost() const {
    return Device_Connected && Comm1_Gone();
}

}  // namespace kadexa
