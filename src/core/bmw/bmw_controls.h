// Controls of the BMW programming-data installer: its screen (status, vehicle pictures,
// software buttons, update line), the factory panel, and the DATA and LOG buttons elsewhere.
// Listed in KADEXA_CONTROLS.
#pragma once

// clang-format off
#define KADEXA_CONTROLS_BMW(X) \
    X(Panel, Panel_BMWProgData_1, Panel, TabSheet3) \
    X(Panel, Panel_BMW_Factory, Panel, Panel_BMWProgData_1) \
    X(GroupBox, GroupBox1, GroupBox, Panel_BMWProgData_1) \
    X(Label, BMWP_note1, Label, GroupBox1) \
    X(Label, Label15, Label, GroupBox1) \
    X(GroupBox, GroupBox4, GroupBox, Panel_BMWProgData_1) \
    X(Button, SpeedButton1, Button, GroupBox4, ON(Click, SpeedButton1Click)) \
    X(Button, SpeedButton2, Button, GroupBox4, ON(Click, SpeedButton2Click)) \
    X(Button, SpeedButton3, Button, GroupBox4, ON(Click, SpeedButton3Click)) \
    X(Button, SpeedButton4, Button, GroupBox4, ON(Click, SpeedButton4Click)) \
    X(Button, SpeedButton5, Button, GroupBox4, ON(Click, SpeedButton5Click)) \
    X(Button, SpeedButton6, Button, GroupBox4, ON(Click, SpeedButton6Click)) \
    X(Button, Button14, Button, GroupBox4, ON(Click, Button14Click)) \
    X(Button, Button15, Button, GroupBox4, ON(Click, Button15Click)) \
    X(Button, Button16, Button, GroupBox4, ON(Click, Button16Click)) \
    X(Button, Button17, Button, GroupBox4, ON(Click, Button17Click)) \
    X(Button, Button18, Button, GroupBox4, ON(Click, Button18Click)) \
    X(GroupBox, GroupBox2, GroupBox, Panel_BMWProgData_1) \
    X(Button, Button9, Button, GroupBox2, ON(Click, Button9Click)) \
    X(Button, Button10, Button, GroupBox2, ON(Click, Button10Click)) \
    X(Button, Button11, Button, GroupBox2, ON(Click, Button11Click)) \
    X(Button, Button12, Button, GroupBox2, ON(Click, Button12Click)) \
    X(Button, Button13, Button, GroupBox2, ON(Click, Button13Click)) \
    X(GroupBox, GroupBox3, GroupBox, Panel_BMWProgData_1) \
    X(Label, BMWP_note2, Label, GroupBox3) \
    X(Label, Label_show_program_time, Label, GroupBox3) \
    X(ProgressBar, ProgressBar_BMW_DATA, ProgressBar, GroupBox3) \
    X(Label, BMW_Factory_note1, Label, Panel_BMW_Factory) \
    X(Label, BMW_Factory_note2, Label, Panel_BMW_Factory) \
    X(Label, bmw_factory_show_program_time, Label, Panel_BMW_Factory) \
    X(Edit, Edit_bmw_factory_com, Edit, Panel_BMW_Factory) \
    X(Button, Button_BMW_Factory_install_all, Button, Panel_BMW_Factory, ON(Click, Button_BMW_Factory_install_allClick)) \
    X(Edit, Edit_BMWProgData_COM_NO, Edit, Panel_BMWProgData_1) \
    X(Button, Button_BMW_ProgramData_AutoDetect, Button, Panel_BMWProgData_1, ON(Click, Button_BMW_ProgramData_AutoDetectClick)) \
    X(MediaPlayer, MediaPlayer1, MediaPlayer, Panel_BMWProgData_1) \
    X(Button, Button_RD_BMW_DATA, Button, Panel_Control, ON(Click, Button_RD_BMW_DATAClick)) \
    X(Button, Button_read_bmwlog, Button, Panel_FAT_OUT, ON(Click, Button_read_bmwlogClick))
// clang-format on
