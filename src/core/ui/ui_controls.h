// Controls of the software lists: the OUT and IN trees, lists, space labels and their buttons,
// and the install buttons of the step panels. Listed in KADEXA_CONTROLS.
#pragma once

// clang-format off
#define KADEXA_CONTROLS_UI(X) \
    X(Button, Button1, Button, Panel_STEP3, ON(Click, Button1Click)) \
    X(Label, Label_OUT, Label, Panel_FAT_OUT) \
    X(TreeView, TreeView_FAT_OUT, TreeView, Panel_FAT_OUT, ON(Change, TreeView_FAT_OUTChange) ON(Enter, TreeView_FAT_OUTEnter)) \
    X(ListView, ListView_FAT_OUT, ListView, Panel_FAT_OUT, ON(Change, ListView_FAT_OUTSelectItem) ON(DoubleClick, ListView_FAT_OUTDblClick) ON(KeyDown, ListView_FAT_OUTKeyDown) ON(KeyPress, ListView_FAT_OUTKeyPress)) \
    X(Label, Label_FreeSpace, Label, Panel_FAT_OUT) \
    X(StaticText, StaticText_FreeSpace, StaticText, Panel_FAT_OUT) \
    X(Label, Label_TotalUseSpace, Label, Panel_FAT_OUT) \
    X(StaticText, StaticText_TotalUseSpace, StaticText, Panel_FAT_OUT) \
    X(Button, Button_DEL, Button, Panel_FAT_OUT, ON(Click, Button_DELClick)) \
    X(Button, Button_SelectAll_OUT, Button, Panel_FAT_OUT, ON(Click, Button_SelectAll_OUTClick)) \
    X(Button, Button_ClearAll_OUT, Button, Panel_FAT_OUT, ON(Click, Button_ClearAll_OUTClick)) \
    X(Label, Label_IN, Label, Panel_FAT_IN) \
    X(TreeView, TreeView_FAT_IN, TreeView, Panel_FAT_IN, ON(Change, TreeView_FAT_INChange) ON(Enter, TreeView_FAT_INEnter)) \
    X(ListView, ListView_FAT_IN, ListView, Panel_FAT_IN, ON(Change, ListView_FAT_INSelectItem) ON(DoubleClick, ListView_FAT_INDblClick) ON(KeyDown, ListView_FAT_INKeyDown)) \
    X(Label, Label_TotalSelectSpace, Label, Panel_FAT_IN) \
    X(StaticText, StaticText_TotalSelectSpace, StaticText, Panel_FAT_IN) \
    X(Button, Button_Install, Button, Panel_FAT_IN, ON(Click, Button_InstallClick)) \
    X(Button, Button_SelectAll_IN, Button, Panel_FAT_IN, ON(Click, Button_SelectAll_INClick)) \
    X(Button, Button_ClearAll_IN, Button, Panel_FAT_IN, ON(Click, Button_ClearAll_INClick)) \
    X(Button, Button_DeleteIN, Button, Panel_FAT_IN, ON(Click, Button_DeleteINClick)) \
    X(Button, Button_Copy2Card, Button, Panel1, ON(Click, Button_Copy2CardClick)) \
    X(Button, Button_CopyAll2Card, Button, Panel1) \
    X(Label, Label10, Label, Panel_STEP4)
// clang-format on
