// The file manager's program entry: one edition and language per executable, fixed at build.
#include <QApplication>
#include <QScreen>

#include "core/app/clock.h"
#include "core/app/event_loop.h"
#include "core/app/helpers.h"
#include "core/tform_main.h"
#include "gui/main_window.h"
#include "gui/qt_dialogs.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kadexa"));

    kadexa::RealClock clock;
    kadexa::EventLoop loop(clock);
    kadexa::gui::QtDialogs dialogs(&loop);

    kadexa::Platform platform;
    platform.clock = &clock;
    platform.loop = &loop;
    platform.dialogs = &dialogs;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        platform.screen = {screen->size().width(), screen->size().height()};
    platform.program_dir =
        kadexa::Resolve_Program_Dir(kadexa::Get_Program_Dir(), kadexa::Process_Env);

    kadexa::TForm_MAIN form({.Edition = KADEXA_BUILD_EDITION, .Language = KADEXA_BUILD_LANGUAGE},
                            platform);
    kadexa::gui::KadexaWindow window(form);
    // Our loop drives Qt, never the other way round: a waiting exchange keeps the window alive.
    loop.set_external_events(
        [&] {
            window.refresh();
            QCoreApplication::processEvents();
        },
        10);

    window.open();
    form.FormShow();
    while (!window.closed()) loop.pump(50);
    form.FormClose();
    return 0;
}
