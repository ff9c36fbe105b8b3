// GuiFixture: a TForm_MAIN on virtual time shown in a KadexaWindow on Qt's offscreen screen,
// opened as the program opens it (window shown, then FormShow).
// Example: GuiFixture g; auto& w = g.open({.Edition = 0}); g.settle();
#pragma once

#include <QCoreApplication>
#include <memory>

#include "gui/main_window.h"
#include "support/form_fixture.h"

namespace kadexa::test {

class GuiFixture {
public:
    gui::KadexaWindow& open(BuildSettings build = {}) {
        window.reset();
        form = &core.make(build);
        window = std::make_unique<gui::KadexaWindow>(*form);
        window->open();
        form->FormShow();
        settle();
        return *window;
    }
    // Lets Qt lay out and paint, and the window catch up with the model.
    void settle() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            window->refresh();
        }
    }
    template <class W>
    W* widget(const char* control) {
        return dynamic_cast<W*>(window->widget_for(control));
    }

    FormFixture core;
    TForm_MAIN* form = nullptr;
    std::unique_ptr<gui::KadexaWindow> window;
};

}  // namespace kadexa::test
