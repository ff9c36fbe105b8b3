// Dialogs: every question or notice the program puts to a person, and the outside programs
// it starts. Front-ends answer with real boxes; tests with a scripted double.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kadexa {

enum class BoxKind { Information, Warning, Error, Confirmation };
enum class BoxButtons { Ok, YesNo };
enum class BoxAnswer { Ok, Yes, No };

struct OpenFileRequest {
    std::string title;
    std::string filter;    // "Name |*.a|Other |*.b;*.c" as the program writes it
    int filter_index = 1;  // 1-based
    std::string initial_dir;
    bool multi_select = false;
};

struct OpenFileResult {
    std::vector<std::string> files;
    int filter_index = 1;  // the filter the person chose
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Shows text and waits for the answer; Ok for a box with only OK.
    virtual BoxAnswer message_box(BoxKind kind, const std::string& title, const std::string& text,
                                  BoxButtons buttons) = 0;
    // Asks for one line of text; nullopt when cancelled.
    virtual std::optional<std::string> input_box(const std::string& title,
                                                 const std::string& prompt,
                                                 const std::string& initial) = 0;
    // Asks for a secret: what is typed is not shown. nullopt when cancelled. A front-end that
    // cannot hide typing asks as input_box does.
    virtual std::optional<std::string> password_box(const std::string& title,
                                                    const std::string& prompt) {
        return input_box(title, prompt, "");
    }
    // Lets the person choose files; nullopt when cancelled.
    virtual std::optional<OpenFileResult> open_file(const OpenFileRequest& request) = 0;
    virtual void beep() = 0;
    // Opens a web page in the default browser; false when no browser could be started.
    virtual bool open_url(const std::string& url) = 0;
    // Starts program with arguments (no shell) in dir and waits for it; its exit code, or -1.
    virtual int run_and_wait(const std::string& program, const std::vector<std::string>& args,
                             const std::string& dir) = 0;
};

// The program's answer in beeps: once for done, three times for failed.
inline void beep_times(Dialogs& dialogs, int times) {
    for (int i = 0; i < times; ++i) dialogs.beep();
}

}  // namespace kadexa
