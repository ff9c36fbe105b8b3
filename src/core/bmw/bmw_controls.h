// Controls of the BMW programming-data installer: its panel, port field, detect button,
// progress bar and media player. Listed in KADEXA_CONTROLS.
#pragma once

// clang-format off
#define KADEXA_CONTROLS_BMW(X) \
    X(Panel, Panel_BMWProgData_1, Panel, TabSheet3) \
    X(Panel, Panel_BMW_Factory, Panel, Panel_BMWProgData_1) \
    X(GroupBox, GroupBox1, GroupBox, Panel_BMWProgData_1) \
    X(GroupBox, GroupBox3, GroupBox, Panel_BMWProgData_1) \
    X(GroupBox, GroupBox4, GroupBox, Panel_BMWProgData_1) \
    X(Edit, Edit_BMWProgData_COM_NO, Edit, Panel_BMWProgData_1) \
    X(Button, Button_BMW_ProgramData_AutoDetect, Button, Panel_BMWProgData_1) \
    X(ProgressBar, ProgressBar_BMW_DATA, ProgressBar, Panel_BMWProgData_1) \
    X(MediaPlayer, MediaPlayer1, MediaPlayer, Panel_BMWProgData_1)
// clang-format on
