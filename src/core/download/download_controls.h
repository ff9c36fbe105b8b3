// Controls of the download service: the order entry, the download list with its status strip
// (account, network, monitor), the station's base panel and the file list programs load from.
// Listed in KADEXA_CONTROLS.
#pragma once

// clang-format off
#define KADEXA_CONTROLS_DOWNLOAD(X) \
    X(FileListBox, FileListBox1, FileListBox, Panel1) \
    X(Edit, Edit_neworder, Edit, TabSheet2) \
    X(Button, Button_new_order, Button, TabSheet2) \
    X(StringGrid, StringGrid1, StringGrid, TabSheet2, ON(Click, StringGrid1Click) ON(DoubleClick, StringGrid1DblClick) ON(MouseMove, StringGrid1MouseMove)) \
    X(Panel, Panel_AutoUpdate_status, Panel, TabSheet2) \
    X(GroupBox, GroupBox5, GroupBox, Panel_AutoUpdate_status) \
    X(Label, Label_autoupdate_user_id, Label, GroupBox5, ON(Click, Label_autoupdate_user_idClick)) \
    X(GroupBox, GroupBox6, GroupBox, Panel_AutoUpdate_status) \
    X(Label, Label_network_status, Label, GroupBox6) \
    X(GroupBox, GroupBox7, GroupBox, Panel_AutoUpdate_status) \
    X(Label, Label_debug_info1, Label, GroupBox7) \
    X(Label, Label_debug_info2, Label, GroupBox7) \
    X(Label, Label_debug_info3, Label, GroupBox7) \
    X(Label, Label_debug_info4, Label, GroupBox7) \
    X(Panel, autoupdate_panel_base, Panel, TabSheet3)
// clang-format on
