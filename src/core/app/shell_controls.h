// Controls of the application shell: the window's tabs and panels, the step panels' texts,
// the status lines, the logs and the open-file dialog. Listed in KADEXA_CONTROLS.
#pragma once

// clang-format off
#define KADEXA_CONTROLS_SHELL(X) \
    X(PageControl, PageControl_KDX, PageControl, Main_Window, ON(Change, PageControl_KDXChange)) \
    X(TabSheet, TabSheet1, TabSheet, PageControl_KDX) \
    X(TabSheet, TabSheet2, TabSheet, PageControl_KDX) \
    X(TabSheet, TabSheet3, TabSheet, PageControl_KDX) \
    X(TabSheet, TabSheet_Print, TabSheet, PageControl_KDX) \
    X(Panel, Panel_STEP1, Panel, TabSheet1) \
    X(Panel, Panel_STEP2, Panel, TabSheet1) \
    X(Panel, Panel_STEP3, Panel, TabSheet1) \
    X(Panel, Panel_STEP4, Panel, TabSheet1) \
    X(Panel, Panel_Control, Panel, TabSheet1) \
    X(Panel, Panel_Debug, Panel, TabSheet1) \
    X(Panel, Panel_FAT_OUT, Panel, TabSheet1) \
    X(Panel, Panel_FAT_IN, Panel, TabSheet1) \
    X(Panel, Panel_Status, Panel, TabSheet1) \
    X(Panel, Panel1, Panel, autoupdate_panel_base) \
    X(Panel, Panel1_note, Panel, Main_Window) \
    X(StaticText, StaticText_STEP1, StaticText, Panel_STEP1) \
    X(Label, Label_STEP1, Label, Panel_STEP1) \
    X(Label, Lable_STEP1_EX, Label, Panel_STEP1) \
    X(StaticText, StaticText_STEP2, StaticText, Panel_STEP2) \
    X(Label, Label_STEP2, Label, Panel_STEP2) \
    X(Label, Label_STEP2_EX, Label, Panel_STEP2) \
    X(StaticText, StaticText_STEP3, StaticText, Panel_STEP3) \
    X(Label, Label_STEP3, Label, Panel_STEP3) \
    X(Label, Label_STEP3_EX, Label, Panel_STEP3) \
    X(StaticText, StaticText_STEP4, StaticText, Panel_STEP4) \
    X(Label, Label_STEP4, Label, Panel_STEP4) \
    X(Label, Label_STEP4_EX, Label, Panel_STEP4) \
    X(Label, Label_CUST_SN, Label, Panel_Status) \
    X(Label, Label_CUST_Status, Label, Panel_Status) \
    X(Label, Label_CUST_AuxNo, Label, Panel_Status) \
    X(StaticText, StaticText_CUST_AuxNo, StaticText, Panel_Status) \
    X(StaticText, StaticText_CUST_Device_1, StaticText, Panel_Status) \
    X(StaticText, StaticText_Cus_Card_Status2, StaticText, Panel_Status) \
    X(StaticText, StaticText_Status1, StaticText, Panel_Status) \
    X(StaticText, StaticText_Status2, StaticText, Panel_Status) \
    X(ProgressBar, ProgressBar_LOAD, ProgressBar, Panel_Status) \
    X(StaticText, StaticText_Device_1, StaticText, Panel_Control) \
    X(ProgressBar, ProgressBar1, ProgressBar, Panel_Control) \
    X(Memo, Memo1, Memo, Panel_Control) \
    X(Memo, Memo2, Memo, Panel_Debug) \
    X(Button, Button_Debug_Window_Switch, Button, Panel_Debug, ON(Click, Button_Debug_Window_SwitchClick)) \
    X(Button, Button_Debug_Clear, Button, Panel_Debug, ON(Click, Button_Debug_ClearClick)) \
    X(CheckBox, CheckBox_Debug_fillter, CheckBox, Panel_Debug) \
    X(StaticText, StaticText_EraseTime, StaticText, Panel_Debug) \
    X(StaticText, StaticText_ProgramTime, StaticText, Panel_Debug) \
    X(StaticText, StaticText_VerifyTime, StaticText, Panel_Debug) \
    X(StaticText, StaticText_AllTime, StaticText, Panel_Debug) \
    X(OpenDialog, OpenDialog1, OpenDialog, Main_Window)
// clang-format on
