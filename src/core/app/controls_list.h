// Every control of the main window, once: X(type, name, kind, parent). Front-ends iterate
// over this list; later subsystems add their controls to their own block below.
#pragma once

#include "core/device/device_controls.h"
#include "core/files/files_controls.h"

// clang-format off
#define KADEXA_CONTROLS_SHELL(X) \
    X(PageControl, PageControl_KDX, PageControl, Main_Window) \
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
    X(Panel, Panel1, Panel, TabSheet1) \
    X(Panel, Panel1_note, Panel, Main_Window) \
    X(StaticText, StaticText_STEP1, StaticText, Panel_STEP1) \
    X(Label, Label_STEP1, Label, Panel_STEP1) \
    X(Label, Lable_STEP1_EX, Label, Panel_STEP1) \
    X(StaticText, StaticText_STEP2, StaticText, Panel_STEP2) \
    X(Label, Label_STEP2, Label, Panel_STEP2) \
    X(Label, Label_STEP2_EX, Label, Panel_STEP2) \
    X(Button, Button_CUST_LoadFile, Button, Panel_STEP2) \
    X(Button, Button2, Button, Panel_STEP2) \
    X(Button, Button_Cus_LoadFile, Button, Panel_STEP2) \
    X(StaticText, StaticText_STEP3, StaticText, Panel_STEP3) \
    X(Label, Label_STEP3, Label, Panel_STEP3) \
    X(Label, Label_STEP3_EX, Label, Panel_STEP3) \
    X(Button, Button1, Button, Panel_STEP3) \
    X(Label, Label_PROG_Bar, Label, Panel_STEP3) \
    X(ProgressBar, ProgressBar_PROG, ProgressBar, Panel_STEP3) \
    X(Label, Label_CHECK_Bar, Label, Panel_STEP3) \
    X(ProgressBar, ProgressBar_CHECK, ProgressBar, Panel_STEP3) \
    X(Label, Label3, Label, Panel_STEP3) \
    X(ProgressBar, ProgressBar2, ProgressBar, Panel_STEP3) \
    X(Label, Label4, Label, Panel_STEP3) \
    X(ProgressBar, ProgressBar3, ProgressBar, Panel_STEP3) \
    X(StaticText, StaticText_STEP4, StaticText, Panel_STEP4) \
    X(Label, Label_STEP4, Label, Panel_STEP4) \
    X(Label, Label_STEP4_EX, Label, Panel_STEP4) \
    X(Button, Button3, Button, Panel_STEP4) \
    X(Label, Label_CUST_SN, Label, Panel_Status) \
    X(Label, Label_CUST_Status, Label, Panel_Status) \
    X(Label, Label_CUST_AuxNo, Label, Panel_Status) \
    X(StaticText, StaticText_CUST_AuxNo, StaticText, Panel_Status) \
    X(StaticText, StaticText_CUST_Device_1, StaticText, Panel_Status) \
    X(StaticText, StaticText_Cus_Card_Status2, StaticText, Panel_Status) \
    X(StaticText, StaticText_Status1, StaticText, Panel_Status) \
    X(StaticText, StaticText_Status2, StaticText, Panel_Status) \
    X(ProgressBar, ProgressBar_LOAD, ProgressBar, Panel_Status) \
    X(Button, Button_Program, Button, Panel_Control) \
    X(Button, Button_Verify, Button, Panel_Control) \
    X(Button, Button_CHECK, Button, Panel_Control) \
    X(Button, Button_Auto, Button, Panel_Control) \
    X(Button, Button_Read, Button, Panel_Control) \
    X(Button, Button_QC, Button, Panel_Control) \
    X(Button, Button_QC_Blank, Button, Panel_Control) \
    X(Button, Button_QC_Loop, Button, Panel_Control) \
    X(Button, Button_Erase, Button, Panel_Control) \
    X(Button, Button_print, Button, Panel_Control) \
    X(Button, Button_ReInitialize, Button, Panel_Control) \
    X(StaticText, StaticText_Device_1, StaticText, Panel_Control) \
    X(StaticText, StaticText_PROG_Size, StaticText, Panel_Control) \
    X(StaticText, StaticText_PROG_FINISH, StaticText, Panel_Control) \
    X(StaticText, StaticText_Checksum, StaticText, Panel_Control) \
    X(UpDown, UpDown_ReadStartAddr, UpDown, Panel_Control) \
    X(UpDown, UpDown_ReadStopAddr, UpDown, Panel_Control) \
    X(ProgressBar, ProgressBar1, ProgressBar, Panel_Control) \
    X(Memo, Memo1, Memo, Panel_Control) \
    X(Memo, Memo2, Memo, Panel_Debug) \
    X(Button, Button_Debug_Window_Switch, Button, Panel_Debug) \
    X(Button, Button_Debug_Clear, Button, Panel_Debug) \
    X(CheckBox, CheckBox_Debug_fillter, CheckBox, Panel_Debug) \
    X(StaticText, StaticText_EraseTime, StaticText, Panel_Debug) \
    X(StaticText, StaticText_ProgramTime, StaticText, Panel_Debug) \
    X(StaticText, StaticText_VerifyTime, StaticText, Panel_Debug) \
    X(StaticText, StaticText_AllTime, StaticText, Panel_Debug) \
    X(Label, Label_OUT, Label, Panel_FAT_OUT) \
    X(TreeView, TreeView_FAT_OUT, TreeView, Panel_FAT_OUT) \
    X(ListView, ListView_FAT_OUT, ListView, Panel_FAT_OUT) \
    X(Label, Label_FreeSpace, Label, Panel_FAT_OUT) \
    X(Label, Label_TotalUseSpace, Label, Panel_FAT_OUT) \
    X(Button, Button_DEL, Button, Panel_FAT_OUT) \
    X(Button, Button_SelectAll_OUT, Button, Panel_FAT_OUT) \
    X(Button, Button_ClearAll_OUT, Button, Panel_FAT_OUT) \
    X(Label, Label_IN, Label, Panel_FAT_IN) \
    X(TreeView, TreeView_FAT_IN, TreeView, Panel_FAT_IN) \
    X(ListView, ListView_FAT_IN, ListView, Panel_FAT_IN) \
    X(Label, Label_TotalSelectSpace, Label, Panel_FAT_IN) \
    X(Button, Button_Install, Button, Panel_FAT_IN) \
    X(Button, Button_SelectAll_IN, Button, Panel_FAT_IN) \
    X(Button, Button_ClearAll_IN, Button, Panel_FAT_IN) \
    X(Button, Button_DeleteIN, Button, Panel_FAT_IN) \
    X(Button, Button_Copy2Card, Button, Panel1) \
    X(Button, Button_CopyAll2Card, Button, Panel1) \
    X(FileListBox, FileListBox1, FileListBox, Panel1) \
    X(Edit, Edit_neworder, Edit, TabSheet2) \
    X(Button, Button_new_order, Button, TabSheet2) \
    X(StringGrid, StringGrid1, StringGrid, TabSheet2) \
    X(Panel, Panel_AutoUpdate_status, Panel, TabSheet2) \
    X(GroupBox, GroupBox6, GroupBox, Panel_AutoUpdate_status) \
    X(Label, Label_network_status, Label, GroupBox6) \
    X(GroupBox, GroupBox7, GroupBox, Panel_AutoUpdate_status) \
    X(Label, Label_debug_info2, Label, GroupBox7) \
    X(Label, Label_debug_info3, Label, GroupBox7) \
    X(Label, Label_debug_info4, Label, GroupBox7) \
    X(Panel, autoupdate_panel_base, Panel, TabSheet3) \
    X(GroupBox, GroupBox5, GroupBox, autoupdate_panel_base) \
    X(Label, Label_autoupdate_user_id, Label, GroupBox5) \
    X(Panel, Panel_BMWProgData_1, Panel, TabSheet3) \
    X(Panel, Panel_BMW_Factory, Panel, Panel_BMWProgData_1) \
    X(GroupBox, GroupBox1, GroupBox, Panel_BMWProgData_1) \
    X(GroupBox, GroupBox3, GroupBox, Panel_BMWProgData_1) \
    X(GroupBox, GroupBox4, GroupBox, Panel_BMWProgData_1) \
    X(Edit, Edit_BMWProgData_COM_NO, Edit, Panel_BMWProgData_1) \
    X(Button, Button_BMW_ProgramData_AutoDetect, Button, Panel_BMWProgData_1) \
    X(ProgressBar, ProgressBar_BMW_DATA, ProgressBar, Panel_BMWProgData_1) \
    X(MediaPlayer, MediaPlayer1, MediaPlayer, Panel_BMWProgData_1) \
    X(TreeView, TreeView_FAT_PrintScreen, TreeView, TabSheet_Print) \
    X(ListView, ListView_FAT_PrintScreen, ListView, TabSheet_Print) \
    X(Button, Button_printscreen, Button, TabSheet_Print) \
    X(Button, Button_printscreen_delete, Button, TabSheet_Print) \
    X(ProgressBar, ProgressBar6, ProgressBar, TabSheet_Print) \
    X(OpenDialog, OpenDialog1, OpenDialog, Main_Window)
// clang-format on

// Subsystems that add controls define a block like KADEXA_CONTROLS_SHELL and list it here.
#define KADEXA_CONTROLS(X) KADEXA_CONTROLS_SHELL(X) KADEXA_CONTROLS_DEVICE(X) KADEXA_CONTROLS_FILES(X)
