// Controls of the print tab: the screenshot tree and list, the print and delete buttons and
// the print run's progress bar. Listed in KADEXA_CONTROLS.
#pragma once

// clang-format off
#define KADEXA_CONTROLS_PRINT(X) \
    X(Button, Button_print, Button, Panel_Control, ON(Click, Button_printClick)) \
    X(TreeView, TreeView_FAT_PrintScreen, TreeView, TabSheet_Print, ON(Change, TreeView_FAT_PrintScreenChange)) \
    X(ListView, ListView_FAT_PrintScreen, ListView, TabSheet_Print, ON(KeyDown, ListView_FAT_PrintScreenKeyDown)) \
    X(Button, Button_printscreen, Button, TabSheet_Print, ON(Click, Button_printscreenClick)) \
    X(Button, Button_printscreen_delete, Button, TabSheet_Print, ON(Click, Button_printscreen_deleteClick)) \
    X(ProgressBar, ProgressBar6, ProgressBar, TabSheet_Print)
// clang-format on
