// The --yes and --no of the kadexa-cli commands that ask before they change a card: the two
// flags, one excluding the other, and the answer they give every question of the run.
#pragma once

#include <CLI/CLI.hpp>
#include <optional>

namespace kadexa::cli {

struct Answers {
    bool yes = false, no = false;
};

// Yes, no, or nothing given: the question is then asked.
inline std::optional<bool> given_answer(const Answers& a) {
    if (a.yes) return true;
    if (a.no) return false;
    return std::nullopt;
}

inline void add_answers(CLI::App& command, Answers& answers) {
    CLI::Option* yes = command.add_flag("--yes", answers.yes, "answer yes to every question");
    command.add_flag("--no", answers.no, "answer no to every question")->excludes(yes);
}

}  // namespace kadexa::cli
