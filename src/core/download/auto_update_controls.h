// Controls of the auto-update station's panels: serial entry, login, update-again question,
// the waiting note and the programming progress. Listed in KADEXA_CONTROLS.
#pragma once

// clang-format off
#define KADEXA_CONTROLS_AUTOUPDATE(X) \
    X(Panel, Panel2, Panel, autoupdate_panel_base) \
    X(Label, Label5, Label, Panel2) \
    X(CheckBox, CheckBox1, CheckBox, Panel2, ON(Click, CheckBox1Click)) \
    X(Edit, Edit3, Edit, Panel2, ON(Change, Edit3Change)) \
    X(Label, Label12, Label, Panel2) \
    X(Button, Button4, Button, Panel2, ON(Click, Button4Click)) \
    X(Panel, Panel3, Panel, autoupdate_panel_base) \
    X(Label, Label6, Label, Panel3) \
    X(Label, Label7, Label, Panel3) \
    X(Edit, Edit1, Edit, Panel3) \
    X(Edit, MaskEdit1, Edit, Panel3) \
    X(Label, Label13, Label, Panel3) \
    X(Button, Button5, Button, Panel3, ON(Click, Button5Click)) \
    X(Panel, Panel4, Panel, autoupdate_panel_base) \
    X(Label, Label11, Label, Panel4) \
    X(Button, Button6, Button, Panel4, ON(Click, Button6Click)) \
    X(Button, Button7, Button, Panel4, ON(Click, Button7Click)) \
    X(Memo, Memo3, Memo, Panel1) \
    X(Button, Button8, Button, Panel1, ON(Click, Button8Click)) \
    X(Panel, Panel5, Panel, autoupdate_panel_base) \
    X(Label, Label8, Label, Panel5) \
    X(Label, Label9, Label, Panel5) \
    X(ProgressBar, ProgressBar5, ProgressBar, Panel5)
// clang-format on
