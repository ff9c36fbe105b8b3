// Dialogs for runs with nobody at the screen: UnattendedDialogs answers every question as it
// is told; RefusingDialogs (benchmarks, fuzzing) answers No. Nothing is chosen or started.
#pragma once

#include "core/app/dialogs.h"

namespace kadexa {

class UnattendedDialogs : public Dialogs {
public:
    // answer: what every Yes/No question gets; a notice is taken as read.
    explicit UnattendedDialogs(BoxAnswer answer) : answer_(answer) {}
    BoxAnswer message_box(BoxKind, const std::string&, const std::string&,
                          BoxButtons buttons) override {
        return buttons == BoxButtons::Ok ? BoxAnswer::Ok : answer_;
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

private:
    BoxAnswer answer_;
};

class RefusingDialogs final : public UnattendedDialogs {
public:
    RefusingDialogs() : UnattendedDialogs(BoxAnswer::No) {}
};

}  // namespace kadexa
