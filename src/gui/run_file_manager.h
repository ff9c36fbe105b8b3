// The program's life on an open window: the window shown, FormShow, the loop run until the
// window is closed (the loop drives Qt, so a waiting exchange keeps the window alive), then
// FormClose. Example: return run_file_manager(form, loop, window);
#pragma once

namespace kadexa {
class EventLoop;
class TForm_MAIN;
}  // namespace kadexa

namespace kadexa::gui {

class KadexaWindow;

// Returns the program's exit code.
int run_file_manager(TForm_MAIN& form, EventLoop& loop, KadexaWindow& window);

}  // namespace kadexa::gui
