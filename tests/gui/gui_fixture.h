// GuiFixture: a TForm_MAIN on virtual time shown in a KadexaWindow on Qt's offscreen screen,
// opened as the program opens it (window shown, then FormShow).
// Example: GuiFixture g; auto& w = g.open({.Edition = 0}); g.settle();
#pragma once

#include <QCoreApplication>
#include <memory>

#include "gui/main_window.h"
#include "support/form_fixture.h"

namespace kadexa::test {

// Lets Qt lay out and paint, and the window catch up with the model.
inline void settle_window(gui::KadexaWindow& window) {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        window.refresh();
    }
}

// The widget that shows control, or null when it is not a W.
template <class W>
W* window_widget(gui::KadexaWindow& window, const char* control) {
    return dynamic_cast<W*>(window.widget_for(control));
}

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
    void settle() { settle_window(*window); }
    template <class W>
    W* widget(const char* control) {
        return window_widget<W>(*window, control);
    }

    FormFixture core;
    TForm_MAIN* form = nullptr;
    std::unique_ptr<gui::KadexaWindow> window;
};

}  // namespace kadexa::test
