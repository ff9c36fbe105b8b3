// The progress window's lifecycle.
#include "core/app/form_wait.h"

#include "core/app/build_settings.h"

namespace kadexa {

// The window gets its fixed size, its 0 to 100 bar and a charset for the language once, and is
// then reused for each operation. Show clears the old text and progress before making it visible,
// so nothing stale appears.
void TForm_Wait::FormCreate(const std::string& caption, int language) {
    Window.caption = caption;
    Window.width = 419;
    Window.height = 80;
    Window.visible = false;
    Window.sizeable = false;
    Window.system_menu = Window.minimise_button = Window.maximise_button = false;
    Label_WaitInfo.width = 400;
    Label_WaitInfo.height = 18;
    Label_WaitInfo.font_size = 16;
    ProgressBar_Wait.width = 400;
    ProgressBar_Wait.height = 30;
    ProgressBar_Wait.min = 0;
    ProgressBar_Wait.max = 100;
    if (language == kTraditionalChinese || language == kSimplifiedChinese)
        Label_WaitInfo.font_charset = kBig5Charset;
    else if (language == kJapanese)
        Label_WaitInfo.font_charset = kShiftJisCharset;
}

void TForm_Wait::Show() {
    FormShow();
    Window.visible = true;
}

void TForm_Wait::Close() {
    // The main window closes this one on exit whether or not it is open; when hidden, the call
    // does nothing and FormClose is not run.
    if (!Window.visible) return;
    Window.visible = false;
    FormClose();
}

void TForm_Wait::FormShow() {
    ProgressBar_Wait.position = 0;
    Label_WaitInfo.caption.clear();
}

void TForm_Wait::FormClose() {
    centred_over_owner = true;
}

}  // namespace kadexa
