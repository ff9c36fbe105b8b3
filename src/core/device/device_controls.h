// Controls of the device subsystem: identification fields, the detect and erase buttons and
// the R&D sector-address switches. Listed in KADEXA_CONTROLS.
#pragma once

// clang-format off
#define KADEXA_CONTROLS_DEVICE(X) \
    X(StaticText, StaticText_AuxNo, StaticText, Panel_Control) \
    X(StaticText, StaticText_ID, StaticText, Panel_Control) \
    X(StaticText, StaticText_CUST_ID, StaticText, Panel_Status) \
    X(StaticText, StaticText_Cus_id2, StaticText, Panel_STEP2) \
    X(Button, Button_LoadFile, Button, Panel_Control, ON(Click, Button_LoadFileClick)) \
    X(Button, Button_detect_device, Button, Panel_Control, ON(Click, Button_detect_deviceClick)) \
    X(Button, Button_BMW_Factory_Detect, Button, Panel_BMW_Factory, ON(Click, Button_BMW_Factory_DetectClick)) \
    X(CheckBox, CheckBox_write_to_here, CheckBox, Panel_Control) \
    X(Edit, Edit_asign_sector_number, Edit, Panel_Control) \
    X(Button, Button_Erase, Button, Panel_Control, ON(Click, Button_EraseClick))
// clang-format on
