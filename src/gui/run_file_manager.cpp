// From FormShow to FormClose.
#include "gui/run_file_manager.h"

#include <QCoreApplication>

#include "core/app/event_loop.h"
#include "core/window/tform_main.h"
#include "gui/main_window.h"

namespace kadexa::gui {

namespace {

constexpr int kQtSliceMs = 10;  // the longest the loop waits before Qt looks at its events
constexpr int kTurnMs = 50;

}  // namespace

int run_file_manager(TForm_MAIN& form, EventLoop& loop, KadexaWindow& window) {
    loop.set_external_events(
        [&window] {
            window.refresh();
            QCoreApplication::processEvents();
        },
        kQtSliceMs);
    window.open();
    form.FormShow();
    while (!window.closed()) loop.pump(kTurnMs);
    form.FormClose();
    window.refresh();
    return 0;
}

}  // namespace kadexa::gui
