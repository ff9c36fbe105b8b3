// TForm_Wait: the small progress window shown around long operations (caption, one label,
// one progress bar 0..100). Operations show it, write the step and progress, and close it.
#pragma once

#include <string>

#include "core/app/controls.h"

namespace kadexa {

class TForm_Wait {
public:
    Form Window;
    Label Label_WaitInfo;
    ProgressBar ProgressBar_Wait;
    bool centred_over_owner = true;

    // caption is message A23 in the build's language.
    void FormCreate(const std::string& caption, int language);
    void Show();   // modeless; runs FormShow
    void Close();  // runs FormClose
    void FormShow();
    void FormClose();
};

}  // namespace kadexa
