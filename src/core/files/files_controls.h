// Controls of software loading: the identification and file-name fields, the load step's
// buttons and progress bar. Listed in KADEXA_CONTROLS.
#pragma once

// clang-format off
#define KADEXA_CONTROLS_FILES(X) \
    X(StaticText, StaticText_Software_ID, StaticText, Panel_Control) \
    X(Edit, Edit_FileName, Edit, Panel_Control) \
    X(ProgressBar, ProgressBar4, ProgressBar, Panel_STEP3) \
    X(Button, Button_CUST_LoadFile, Button, Panel_STEP2, ON(Click, Button_Cus_LoadFileClick)) \
    X(Button, Button2, Button, Panel_STEP2, ON(Click, Button2Click)) \
    X(Button, Button_Cus_LoadFile, Button, Panel_STEP2, ON(Click, Button_Cus_LoadFileClick))
// clang-format on
