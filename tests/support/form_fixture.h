// FormFixture: a TForm_MAIN on virtual time with scripted dialogs and its own data folders.
// Example: FormFixture f; auto& form = f.make({.Edition = 2}); form.FormShow();
#pragma once

#include <functional>
#include <memory>

#include "core/window/tform_main.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/test_platform.h"

namespace kadexa::test {

class FormFixture {
public:
    VirtualClock clock;
    EventLoop loop{clock};
    ScriptedDialogs dialogs;
    TempDir data;    // the program's data folder (Program_Dir)
    TempDir config;  // the per-user key folder
    SerialPort* comm = nullptr;
    std::function<std::unique_ptr<SerialPort>()> make_port;  // further ports; null: none
    ScreenSize screen{1280, 1024};
    TestPlatform world;          // environment, priority and port facts the window sees
    HttpClient* http = nullptr;  // the window's HTTP client; null: no network

    // Makes (or remakes) the window; the previous one is released first.
    TForm_MAIN& make(BuildSettings build = {}) {
        form.reset();
        Platform p = world.make(clock, loop, dialogs, comm, data.path(), config.path());
        p.screen = screen;
        p.make_port = make_port;
        p.http = http;
        form = std::make_unique<TForm_MAIN>(build, p);
        return *form;
    }

    std::unique_ptr<TForm_MAIN> form;
};

}  // namespace kadexa::test
