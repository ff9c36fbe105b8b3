// ScriptedDialogs: a Dialogs double that answers from a script and records every box shown.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/app/dialogs.h"

namespace kadexa::test {

// Stands in for the window's dialogs without showing anything: a box, prompt or program call first
// appends what it was asked to a public vector, then takes its result from the front of a public
// deque. Filling the deques before the code under test runs decides the outcome, and reading the
// vectors afterwards shows what was asked and in what order. An empty deque yields a fallback, so
// no call waits.
struct ShownBox {
    BoxKind kind;
    std::string title;
    std::string text;
    BoxButtons buttons;
};

class ScriptedDialogs final : public Dialogs {
public:
    // Answers for Yes/No boxes in order; when the script runs out, Yes/No boxes get
    // default_answer and OK boxes get Ok.
    std::deque<BoxAnswer> answers;
    BoxAnswer default_answer = BoxAnswer::No;
    // A std::nullopt entry gives the caller no value, just as an exhausted queue does, while an
    // entry holding "" gives an empty string.
    std::deque<std::optional<std::string>> inputs;
    std::deque<std::optional<OpenFileResult>> files;
    std::deque<int> exit_codes;

    std::vector<ShownBox> boxes;
    std::vector<std::string> prompts;
    std::vector<std::string> password_prompts;  // also in prompts; answered from inputs
    std::vector<OpenFileRequest> file_requests;
    std::vector<std::string> urls;
    std::vector<std::vector<std::string>> programs;  // program followed by its arguments
    int beeps = 0;
    // Called as each box is shown, before it is answered.
    std::function<void(const ShownBox&)> on_box;

    BoxAnswer message_box(BoxKind kind, const std::string& title, const std::string& text,
                          BoxButtons buttons) override {
        boxes.push_back({kind, title, text, buttons});
        if (on_box) on_box(boxes.back());
        if (buttons == BoxButtons::Ok) return BoxAnswer::Ok;
        if (answers.empty()) return default_answer;
        const BoxAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    std::optional<std::string> input_box(const std::string&, const std::string& prompt,
                                         const std::string&) override {
        prompts.push_back(prompt);
        if (inputs.empty()) return std::nullopt;
        auto v = inputs.front();
        inputs.pop_front();
        return v;
    }
    std::optional<std::string> password_box(const std::string& title,
                                            const std::string& prompt) override {
        password_prompts.push_back(prompt);
        return input_box(title, prompt, "");
    }
    std::optional<OpenFileResult> open_file(const OpenFileRequest& request) override {
        file_requests.push_back(request);
        if (files.empty()) return std::nullopt;
        auto v = files.front();
        files.pop_front();
        return v;
    }
    void beep() override { ++beeps; }
    bool open_url(const std::string& url) override {
        urls.push_back(url);
        return true;
    }
    int run_and_wait(const std::string& program, const std::vector<std::string>& args,
                     const std::string&) override {
        std::vector<std::string> call{program};
        call.insert(call.end(), args.begin(), args.end());
        programs.push_back(call);
        if (exit_codes.empty()) return 0;
        const int c = exit_codes.front();
        exit_codes.pop_front();
        return c;
    }
    // Texts of the boxes shown, in order.
    std::vector<std::string> texts() const {
        std::vector<std::string> t;
        for (const auto& b : boxes) t.push_back(b.text);
        return t;
    }
};

}  // namespace kadexa::test
