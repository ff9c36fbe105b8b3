// Function_Auto: the programming run of the attached generation, followed by the check or
// verify that generation needs; what the install, removal and download commands call.
#include "core/app/message_ids.h"
#include "core/factory/run_frame.h"
#include "core/window/tform_main.h"

namespace kadexa {

bool TForm_MAIN::Function_Auto(factory::RunSeam* seam) {
    RunFrame frame(*this, Message_Cache[msg::kProgramming]);
    for (Control* t : {&StaticText_AllTime, &StaticText_ProgramTime, &StaticText_VerifyTime})
        t->caption.clear();
    for (ProgressBar* bar :
         {&ProgressBar1, &ProgressBar_PROG, &ProgressBar2, &ProgressBar_CHECK, &ProgressBar3})
        bar->position = 0;

    bool ok = false;
    switch (Device_Generation) {
        case Generation::KDX1:
        case Generation::KDX2:
            ok = Function_Program(seam) && Function_Check();
            break;
        case Generation::KDX3:
            ok = Function_Program(seam) && Function_Verify();
            break;
        case Generation::KDX4:
        case Generation::KDX5:
        case Generation::KDX6_Pre_Command:
            // Their sector commands check every packet as it is written.
            ok = Function_Program(seam);
            break;
        case Generation::KDX6:
            // The caller writes the file system's tables after the data (the seam is not used).
            ok = KDX6_Function_Program();
            break;
    }
    StaticText_AllTime.caption = frame.elapsed_text();
    return ok;
}

}  // namespace kadexa
