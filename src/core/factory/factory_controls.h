// Controls of the factory tools: the R&D run buttons, the job's address texts, the read range
// and the run progress bars of the programming step. Listed in KADEXA_CONTROLS.
#pragma once

// clang-format off
#define KADEXA_CONTROLS_FACTORY(X) \
    X(Label, Label_PROG_Bar, Label, Panel_STEP3) \
    X(ProgressBar, ProgressBar_PROG, ProgressBar, Panel_STEP3) \
    X(Label, Label_CHECK_Bar, Label, Panel_STEP3) \
    X(ProgressBar, ProgressBar_CHECK, ProgressBar, Panel_STEP3) \
    X(Label, Label3, Label, Panel_STEP3) \
    X(ProgressBar, ProgressBar2, ProgressBar, Panel_STEP3) \
    X(Label, Label4, Label, Panel_STEP3) \
    X(ProgressBar, ProgressBar3, ProgressBar, Panel_STEP3) \
    X(Button, Button3, Button, Panel_STEP4, ON(Click, Button3Click)) \
    X(Button, Button_Program, Button, Panel_Control, ON(Click, Button_ProgramClick)) \
    X(Button, Button_Verify, Button, Panel_Control, ON(Click, Button_VerifyClick)) \
    X(Button, Button_CHECK, Button, Panel_Control, ON(Click, Button_CHECKClick)) \
    X(Button, Button_Auto, Button, Panel_Control, ON(Click, Button_AutoClick)) \
    X(Button, Button_Read, Button, Panel_Control, ON(Click, Button_ReadClick)) \
    X(Button, Button_QC, Button, Panel_Control, ON(Click, Button_QCClick)) \
    X(Button, Button_QC_Blank, Button, Panel_Control, ON(Click, Button_QC_BlankClick)) \
    X(Button, Button_QC_Loop, Button, Panel_Control, ON(Click, Button_QC_LoopClick)) \
    X(Button, Button_CF_test, Button, Panel_Control, ON(Click, Button_CF_testClick)) \
    X(StaticText, StaticText_PROG_Size, StaticText, Panel_Control) \
    X(StaticText, StaticText_PROG_FINISH, StaticText, Panel_Control) \
    X(StaticText, StaticText_Checksum, StaticText, Panel_Control) \
    X(UpDown, UpDown_ReadStartAddr, UpDown, Panel_Control, ON(Change, UpDown_ReadStartAddrClick)) \
    X(UpDown, UpDown_ReadStopAddr, UpDown, Panel_Control, ON(Change, UpDown_ReadStopAddrClick)) \
    X(Edit, kdx4_read_sector_start, Edit, Panel_Control) \
    X(Edit, kdx4_read_sector_stop, Edit, Panel_Control)
// clang-format on
