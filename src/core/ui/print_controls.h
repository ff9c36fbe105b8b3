// Controls of the print tab: the screenshot tree and list, the print and delete buttons and
// the print run's progress bar. Listed in KADEXA_CONTROLS.
#pragma once

// clang-format off
#define KADEXA_CONTROLS_PRINT(X) \
    X(Button, Button_print, Button, Panel_Control) \
    X(TreeView, TreeView_FAT_PrintScreen, TreeView, TabSheet_Print) \
    X(ListView, ListView_FAT_PrintScreen, ListView, TabSheet_Print) \
    X(Button, Button_printscreen, Button, TabSheet_Print) \
    X(Button, Button_printscreen_delete, Button, TabSheet_Print) \
    X(ProgressBar, ProgressBar6, ProgressBar, TabSheet_Print)
// clang-format on
