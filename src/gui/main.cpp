// The file manager's program entry: one edition per executable, fixed at build; the language
// chosen at start (--lang, then language= of KDX.ini, then the locale, then the build's).
#include <QApplication>
#include <QFile>
#include <QScreen>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/app/clock.h"
#include "core/app/event_loop.h"
#include "core/app/helpers.h"
#include "core/app/language_choice.h"
#include "core/device/port_list.h"
#include "core/device/udev_notifier.h"
#include "core/device/udev_port_source.h"
#include "core/download/download_library.h"
#include "core/link/termios_port.h"
#include "core/window/tform_main.h"
#include "gui/main_window.h"
#include "gui/qt_dialogs.h"
#include "gui/run_file_manager.h"
#include "gui/window_icon.h"

namespace {

// "--lang N" or "--lang=N"; a name no language has is said and passed over.
std::optional<std::string> lang_argument(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        std::optional<std::string> v;
        if (a == "--lang" && i + 1 < argc) v = argv[i + 1];
        if (a.rfind("--lang=", 0) == 0) v = std::string(a.substr(7));
        if (!v) continue;
        if (kadexa::language_named(*v)) return v;
        std::fprintf(stderr, "--lang %s: 0 to 3, or en, zh_TW, zh_CN or ja\n", v->c_str());
    }
    return std::nullopt;
}

}  // namespace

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

    const std::uint8_t language =
        kadexa::choose_language({.flag = lang_argument(argc, argv),
                                 .setting = kadexa::language_setting(platform.program_dir),
                                 .locale = kadexa::locale_language(kadexa::Process_Env),
                                 .build_default = KADEXA_BUILD_LANGUAGE});
    kadexa::TForm_MAIN form({.Edition = KADEXA_BUILD_EDITION, .Language = language}, platform);
    kadexa::gui::KadexaWindow window(form);
    // Files named on the command line (a file manager's "open with") load once a card is found.
    std::vector<std::string> files;
    const QStringList args = QApplication::arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        // --lang and its value choose the language; they name no file.
        if (args[i] == QStringLiteral("--lang")) {
            ++i;
            continue;
        }
        if (args[i].startsWith(QStringLiteral("--lang="))) continue;
        files.push_back(QFile::encodeName(args[i]).toStdString());
    }
    window.take_files(files);
    return kadexa::gui::run_file_manager(form, loop, window);
} catch (const std::exception& e) {
    std::fprintf(stderr, "kadexa: unexpected error: %s\n", e.what());
    return 1;
} catch (...) {
    std::fprintf(stderr, "kadexa: unexpected error\n");
    return 1;
}
