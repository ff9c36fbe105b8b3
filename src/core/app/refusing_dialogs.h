// RefusingDialogs: dialogs for runs with nobody at the screen (benchmarks, fuzzing): every
// notice is taken as read, every question answered No, nothing is chosen, started or opened.
#pragma once

#include "core/app/dialogs.h"

namespace kadexa {

class RefusingDialogs final : public Dialogs {
public:
    BoxAnswer message_box(BoxKind, const std::string&, const std::string&,
                          BoxButtons buttons) override {
        return buttons == BoxButtons::Ok ? BoxAnswer::Ok : BoxAnswer::No;
    }
    std::optional<std::string> input_box(const std::string&, const std::string&,
                                         const std::string&) override {
        return std::nullopt;
    }
    std::optional<OpenFileResult> open_file(const OpenFileRequest&) override {
        return std::nullopt;
    }
    void beep() override {}
    bool open_url(const std::string&) override { return false; }
    int run_and_wait(const std::string&, const std::vector<std::string>&,
                     const std::string&) override {
        return -1;
    }
};

}  // namespace kadexa
