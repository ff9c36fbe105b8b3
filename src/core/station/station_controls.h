// Controls of the station tab: a row per answering port and the buttons that find the cards,
// choose the files and install them on all or the selected rows. Listed in KADEXA_CONTROLS.
#pragma once

// clang-format off
#define KADEXA_CONTROLS_STATION(X) \
    X(TabSheet, TabSheet_Station, TabSheet, PageControl_KDX) \
    X(Button, Button_Station_Find, Button, TabSheet_Station, ON(Click, Button_Station_FindClick)) \
    X(Button, Button_Station_Load, Button, TabSheet_Station, ON(Click, Button_Station_LoadClick)) \
    X(Button, Button_Station_Install_All, Button, TabSheet_Station, ON(Click, Button_Station_Install_AllClick)) \
    X(Button, Button_Station_Install_Selected, Button, TabSheet_Station, ON(Click, Button_Station_Install_SelectedClick)) \
    X(Label, Label_Station_Files, Label, TabSheet_Station) \
    X(ListView, ListView_Station, ListView, TabSheet_Station)
// clang-format on
