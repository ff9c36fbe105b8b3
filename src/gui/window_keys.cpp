// The key table and its shortcuts.
#include "gui/window_keys.h"

#include <QShortcut>

#include "gui/main_window.h"

namespace kadexa::gui {

namespace {

// F5 runs the detect button's handler even where the button is not shown: every edition
// detects the same way, and the key is how a keyboard user asks again.
constexpr std::array kKeys = {
    WindowKey{Qt::CTRL | Qt::Key_O,
              {"Button_LoadFile", "Button_LoadFile", "Button2", nullptr, nullptr},
              true},
    WindowKey{Qt::CTRL | Qt::Key_B,
              {"Button_Install", "Button_Install", "Button1", nullptr, nullptr},
              true},
    WindowKey{QKeyCombination(Qt::Key_F5),
              {"Button_detect_device", "Button_detect_device", "Button_detect_device",
               "Button_detect_device", "Button_detect_device"},
              false},
};

}  // namespace

std::span<const WindowKey> window_keys() {
    return kKeys;
}

void add_window_keys(KadexaWindow& window, std::uint8_t edition) {
    if (edition >= 5) return;
    for (const WindowKey& key : kKeys) {
        const char* control = key.control[edition];
        if (!control) continue;
        auto* shortcut = new QShortcut(QKeySequence(key.keys), &window);
        shortcut->setContext(Qt::WindowShortcut);
        const bool shown_only = key.shown_only;
        QObject::connect(shortcut, &QShortcut::activated, &window,
                         [&window, control, shown_only] { window.press(control, shown_only); });
    }
}

}  // namespace kadexa::gui
