// Function_Detect: the device's presence check or port scan, then the catalogue read of the
// card found (the mapping table and FAT, or generation VI's tables), then the control state.
#include "core/app/message_ids.h"
#include "core/device/detection.h"
#include "core/window/tform_main.h"

namespace kadexa {

namespace {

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
    const device::DetectStart start = device::begin_detect(*this);
    if (start == device::DetectStart::StillThere) return true;
    if (start == device::DetectStart::Probed && Device_Connected) Read_Card_Catalogue(*this);
    return device::end_detect(*this, start);
}

}  // namespace kadexa
