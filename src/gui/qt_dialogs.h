// QtDialogs: the Dialogs port answered with Qt's boxes. While a box is open the program's
// own loop keeps running (timers, serial data), as it would under the platform's modal loop.
// Example: QtDialogs dialogs(&loop); dialogs.message_box(BoxKind::Warning, "Kadexa", t, Ok);
#pragma once

#include "core/app/dialogs.h"

class QDialog;

namespace kadexa {
class EventLoop;
}

namespace kadexa::gui {

class QtDialogs final : public Dialogs {
public:
    // loop: pumped while a box or an outside program runs, so its external events must
    // process Qt's; null runs Qt's own modal loop instead.
    explicit QtDialogs(EventLoop* loop) : loop_(loop) {}

    BoxAnswer message_box(BoxKind kind, const std::string& title, const std::string& text,
                          BoxButtons buttons) override;
    std::optional<std::string> password_box(const std::string& title,
                                            const std::string& prompt) override;
    std::optional<std::string> input_box(const std::string& title, const std::string& prompt,
                                         const std::string& initial) override;
    std::optional<OpenFileResult> open_file(const OpenFileRequest& request) override;
    void beep() override;
    bool open_url(const std::string& url) override;
    int run_and_wait(const std::string& program, const std::vector<std::string>& args,
                     const std::string& dir) override;

private:
    // Shows dialog application-modal and returns its result once it is finished.
    int run_modal(QDialog& dialog);

    EventLoop* loop_;
};

}  // namespace kadexa::gui
