// FormFixture: a TForm_MAIN on virtual time with scripted dialogs and its own data folders.
// Example: FormFixture f; auto& form = f.make({.Edition = 2}); form.FormShow();
#pragma once

#include <memory>

#include "core/tform_main.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

namespace kadexa::test {

class FormFixture {
public:
    VirtualClock clock;
    EventLoop loop{clock};
    ScriptedDialogs dialogs;
    TempDir data;    // the program's data folder (Program_Dir)
    TempDir config;  // the per-user key folder
    SerialPort* comm = nullptr;
    ScreenSize screen{1280, 1024};

    // Makes (or remakes) the window; the previous one is released first.
    TForm_MAIN& make(BuildSettings build = {}) {
        form.reset();
        Platform p;
        p.clock = &clock;
        p.loop = &loop;
        p.dialogs = &dialogs;
        p.comm = comm;
        p.screen = screen;
        p.program_dir = data.path();
        p.config_dir = config.path();
        form = std::make_unique<TForm_MAIN>(build, p);
        return *form;
    }

    std::unique_ptr<TForm_MAIN> form;
};

}  // namespace kadexa::test
