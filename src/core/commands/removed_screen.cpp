// The removal's good end, the same for every generation.
#include "core/commands/removed_screen.h"

#include "core/window/tform_main.h"

namespace kadexa::commands {

void show_removed(TForm_MAIN& f) {
    for (ProgressBar* bar : {&f.ProgressBar_PROG, &f.ProgressBar2, &f.ProgressBar_CHECK,
                             &f.ProgressBar3, &f.ProgressBar1})
        bar->position = 0;
    f.Show_Step(f.Panel_STEP2);
    f.Button_Cus_LoadFile.enabled = true;
    f.Button_Copy2Card.enabled = false;
    f.Button1.enabled = false;
}

}  // namespace kadexa::commands
