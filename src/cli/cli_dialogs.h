// CliDialogs: the program's boxes and questions on a terminal. Boxes go to stderr; a Yes/No
// question is asked only when stdin is a terminal, and is answered No otherwise.
#pragma once

#include <functional>
#include <optional>

#include "core/app/dialogs.h"

namespace kadexa::cli {

class CliDialogs final : public Dialogs {
public:
    BoxAnswer message_box(BoxKind kind, const std::string& title, const std::string& text,
                          BoxButtons buttons) override;
    std::optional<std::string> input_box(const std::string& title, const std::string& prompt,
                                         const std::string& initial) override;
    // Typing is not echoed while the terminal is read.
    std::optional<std::string> password_box(const std::string& title,
                                            const std::string& prompt) override;
    std::optional<OpenFileResult> open_file(const OpenFileRequest& request) override;
    void beep() override;
    bool open_url(const std::string& url) override;
    int run_and_wait(const std::string& program, const std::vector<std::string>& args,
                     const std::string& dir) override;

    // The answer every Yes/No question gets (--yes, --no); without one the terminal is asked.
    void answer_questions(std::optional<bool> answer) { answer_ = answer; }
    // False: a question without a given answer is answered No and an input box gets nothing,
    // the terminal left alone (several ports of a station cannot share it).
    void ask_terminal(bool ask) { ask_terminal_ = ask; }
    // Called before a box or a question is written, so that a progress line is ended first.
    void before_output(std::function<void()> hook) { before_output_ = std::move(hook); }
    // True once a question was answered no by --no or by the person at the terminal, rather
    // than for want of anyone to ask.
    bool declined() const { return declined_; }

private:
    std::optional<bool> answer_;
    bool ask_terminal_ = true;
    bool declined_ = false;
    std::function<void()> before_output_;
};

// Asks question on stderr and reads y/n from stdin: the answer, or nullopt when stdin is not
// a terminal (or ends) so that nobody could answer.
std::optional<bool> ask_on_terminal(const std::string& question);

}  // namespace kadexa::cli
