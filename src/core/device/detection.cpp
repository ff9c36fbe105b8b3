// Function_Detect: the presence check of a connected cartridge, or a port scan followed by
// the catalogue read; ends in the connected or the not-connected control state.
#include "core/link/protocol_constants.h"
#include "core/tform_main.h"

namespace kadexa {

bool TForm_MAIN::Presence_Check() {
    using namespace protocol;
    // In its command mode generation VI takes the framed command behind a length byte.
    if (Device_Generation == Generation::KDX6)
        return Send_Framed({0x02, 0x81, kPresence}, 0, kPresenceTotalMs, kPresenceTryMs);
    return Send_Framed({0x81, kPresence}, 0, kPresenceTotalMs, kPresenceTryMs);
}

void TForm_MAIN::Read_Card_Catalogue() {
    switch (Device_Generation) {
        case Generation::KDX4:
        case Generation::KDX5:
            if (!Function_Read_MAPPING_TABLE() || !Function_ReadFAT()) Device_Connected = false;
            break;
        case Generation::KDX6_Pre_Command: {
            Device_Connected = false;
            Device_Generation = Generation::KDX6;
            KDX6_enter_KDX6_CMD_mode();
            Device_Connected = true;
            if (!KDX6_Read_alloc_table() || !KDX6_Function_ReadFAT())
                Device_Connected = false;
            else
                KDX6_Match_check_free_space();
            if (Device_Connected) break;
            if (dialogs.message_box(BoxKind::Confirmation, "Kadexa", Msg_A(87),
                                    BoxButtons::YesNo) != BoxAnswer::Yes)
                break;
            if (dialogs.message_box(BoxKind::Confirmation, "Kadexa", Msg_A(88),
                                    BoxButtons::YesNo) != BoxAnswer::Yes)
                break;
            if (Edition == kEditionAutoUpdate)
                Button_ReInitializeClick();
            else
                Backup_KDX5_System_file();
            Device_Connected = true;
            break;
        }
        default:
            if (!Function_ReadFAT()) Device_Connected = false;
            break;
    }
}

bool TForm_MAIN::Function_Detect() {
    Operation_Busy = true;
    Detect_Done = false;
    Main_Window.enabled = false;

    if (Device_Connected) {
        if (Presence_Check()) {
            UI_Device_status(Message_Cache[25], kBlue);
            StaticText_Status2.caption.clear();
            Main_Window.enabled = true;
            Operation_Busy = false;
            Detect_Done = true;
            return true;
        }
        if (is_framed(Device_Generation))
            Send_Framed({0x81, protocol::kLeave}, 1, protocol::kPresenceTryMs,
                        protocol::kPresenceTryMs);
        Device_Connected = false;
        if (Comm1) Comm1->close();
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
        Form_Wait.Label_WaitInfo.caption = Message_Cache[24];
        Form_Wait.ProgressBar_Wait.position = 0;
        BMWProgData_UI(1, Message_Cache[24]);
        SetPriority(2);
        Device_Connected = Function_Device();
        SetPriority(1);
        Form_Wait.ProgressBar_Wait.position = Form_Wait.ProgressBar_Wait.max;
        Form_Wait.Close();
        if (Device_Connected) Read_Card_Catalogue();
    }
    // The window comes back on every way out, a failed presence check included.
    Main_Window.enabled = true;

    if (Device_Connected)
        UI_Device_Connected();
    else
        UI_Device_Not_Connected();
    Operation_Busy = false;
    Detect_Done = true;
    return Device_Connected;
}

}  // namespace kadexa
