// Controls of the generation-6 file system: the re-initialise button. Listed in
// KADEXA_CONTROLS.
#pragma once

// clang-format off
#define KADEXA_CONTROLS_FS6(X) \
    X(Button, Button_ReInitialize, Button, Panel_Control, ON(Click, Button_ReInitializeClick))
// clang-format on
