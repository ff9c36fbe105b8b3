// Controls of the software lists: the OUT and IN trees, lists, space labels and their buttons,
// and the install buttons of the step panels. Listed in KADEXA_CONTROLS.
#pragma once

// clang-format off
#define KADEXA_CONTROLS_UI(X) \
    X(Button, Button1, Button, Panel_STEP3) \
    X(Label, Label_OUT, Label, Panel_FAT_OUT) \
    X(TreeView, TreeView_FAT_OUT, TreeView, Panel_FAT_OUT) \
    X(ListView, ListView_FAT_OUT, ListView, Panel_FAT_OUT) \
    X(Label, Label_FreeSpace, Label, Panel_FAT_OUT) \
    X(StaticText, StaticText_FreeSpace, StaticText, Panel_FAT_OUT) \
    X(Label, Label_TotalUseSpace, Label, Panel_FAT_OUT) \
    X(StaticText, StaticText_TotalUseSpace, StaticText, Panel_FAT_OUT) \
    X(Button, Button_DEL, Button, Panel_FAT_OUT) \
    X(Button, Button_SelectAll_OUT, Button, Panel_FAT_OUT) \
    X(Button, Button_ClearAll_OUT, Button, Panel_FAT_OUT) \
    X(Label, Label_IN, Label, Panel_FAT_IN) \
    X(TreeView, TreeView_FAT_IN, TreeView, Panel_FAT_IN) \
    X(ListView, ListView_FAT_IN, ListView, Panel_FAT_IN) \
    X(Label, Label_TotalSelectSpace, Label, Panel_FAT_IN) \
    X(StaticText, StaticText_TotalSelectSpace, StaticText, Panel_FAT_IN) \
    X(Button, Button_Install, Button, Panel_FAT_IN) \
    X(Button, Button_SelectAll_IN, Button, Panel_FAT_IN) \
    X(Button, Button_ClearAll_IN, Button, Panel_FAT_IN) \
    X(Button, Button_DeleteIN, Button, Panel_FAT_IN) \
    X(Button, Button_Copy2Card, Button, Panel1) \
    X(Button, Button_CopyAll2Card, Button, Panel1)
// clang-format on
