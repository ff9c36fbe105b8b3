// The file manager's program entry: one edition and language per executable, fixed at build.
#include <QApplication>
#include <QFile>
#include <QScreen>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "core/app/clock.h"
#include "core/app/event_loop.h"
#include "core/app/helpers.h"
#include "core/device/port_list.h"
#include "core/device/udev_notifier.h"
#include "core/device/udev_port_source.h"
#include "core/download/download_library.h"
#include "core/link/termios_port.h"
#include "core/tform_main.h"
#include "gui/main_window.h"
#include "gui/qt_dialogs.h"
#include "gui/run_file_manager.h"
#include "gui/window_icon.h"

// The last resort: whatever escaped is said, and the exit is a plain failure.
int main(int argc, char** argv) try {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kadexa"));
    kadexa::gui::set_application_identity();

    kadexa::RealClock clock;
    kadexa::EventLoop loop(clock);
    kadexa::gui::QtDialogs dialogs(&loop);

    kadexa::Platform platform;
    platform.clock = &clock;
    platform.loop = &loop;
    platform.dialogs = &dialogs;
    platform.env = kadexa::Process_Env;
    platform.set_priority = kadexa::Process_Set_Priority;
    platform.port_facts = kadexa::system_port_facts;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        platform.screen = {screen->size().width(), screen->size().height()};
    platform.program_dir =
        kadexa::Resolve_Program_Dir(kadexa::Get_Program_Dir(), kadexa::Process_Env);

    // The cartridge's port: the system's serial ports, and those KADEXA_PORTS names first.
    kadexa::TermiosPort port(loop);
    kadexa::UdevPortSource system_ports;
    const std::string named = kadexa::Process_Env("KADEXA_PORTS").value_or("");
    kadexa::UdevNotifier notifier(loop, kadexa::split_port_names(named));
    platform.comm = &port;
    platform.make_port = [&loop] { return std::make_unique<kadexa::TermiosPort>(loop); };
    platform.ports = &system_ports;
    platform.port_names = named;
    platform.notifier = &notifier;

    // The order server and the download servers.
    kadexa::LazyHttpClient http;
    platform.http = &http;
    platform.make_http = [] { return std::make_unique<kadexa::LazyHttpClient>(); };

    kadexa::TForm_MAIN form({.Edition = KADEXA_BUILD_EDITION, .Language = KADEXA_BUILD_LANGUAGE},
                            platform);
    kadexa::gui::KadexaWindow window(form);
    // Files named on the command line (a file manager's "open with") load once a card is found.
    std::vector<std::string> files;
    const QStringList args = QApplication::arguments();
    for (qsizetype i = 1; i < args.size(); ++i) files.push_back(QFile::encodeName(args[i]).toStdString());
    window.take_files(files);
    return kadexa::gui::run_file_manager(form, loop, window);
} catch (const std::exception& e) {
    std::fprintf(stderr, "kadexa: unexpected error: %s\n", e.what());
    return 1;
} catch (...) {
    std::fprintf(stderr, "kadexa: unexpected error\n");
    return 1;
}
