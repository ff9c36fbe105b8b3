// The window's keys: Ctrl+O opens the edition's load dialog, Ctrl+B runs its burn or install
// button, F5 probes for the card again. A key presses a control of the edition, so that the
// control's row stays the one place that names what runs.
#pragma once

#include <QKeyCombination>
#include <array>
#include <cstdint>
#include <span>

namespace kadexa::gui {

class KadexaWindow;

struct WindowKey {
    QKeyCombination keys;
    std::array<const char*, 5> control;  // by edition; null where the key does nothing
    bool shown_only;                     // pressed only as a click could: shown and enabled
};

std::span<const WindowKey> window_keys();

// The keys of the edition, as shortcuts of the window.
void add_window_keys(KadexaWindow& window, std::uint8_t edition);

}  // namespace kadexa::gui
