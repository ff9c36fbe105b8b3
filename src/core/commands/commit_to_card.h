// commit_to_card: the one way a command writes the card. The queued job (or the caller's own
// data steps) is programmed, the catalogue or tables written, the card read again, and the
// outcome reported, with the commit's watcher (the recovery journal) called around each step.
// Example: if (commands::commit_to_card(f, {.job = "remove", .ok_text = msg::kRemoveOk})) ...
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "core/app/message_ids.h"

namespace kadexa {
class TForm_MAIN;
}

namespace kadexa::commands {

class CommitRun;

enum class Run : std::uint8_t {
    Checked,      // program, then check (I, II) or verify (III): Function_Auto
    ProgramOnly,  // program only: the R&D panel's Program button
};

enum class Report : std::uint8_t {
    Result,  // beeps, the result text in StaticText_Status1, on failure the "Program Fail!" box
    Beeps,   // beeps only: the R&D panel, whose log says the rest
    Silent,  // nothing: the bundle install, whose callers report
};

struct CommitRequest {
    std::string job;  // the job's name for the watcher: "install", "remove", ...
    Run run = Run::Checked;
    // Every written sector read again before the catalogue is (the Verify_After_Install
    // setting; generation VI has its own in the command line's install --verify).
    bool read_back = false;
    // true: a catalogue that does not read again (or is unknown) fails the commit; false: the
    // run's own result decides and reading the card again only shows it (the R&D panel).
    bool read_again_decides = true;
    // false: the lists are left to the caller (the bundle install's callers list the card).
    bool list_card = true;
    Report report = Report::Result;
    std::size_t ok_text = msg::kProgramOk;  // StaticText_Status1 after a good commit
    std::size_t fail_text = msg::kProgramFail;
    // Data written otherwise than the queued job (a bundle, entry by entry), each step
    // announced on the run; false ends the commit as failed. Empty: the queued job.
    std::function<bool(CommitRun&)> write_data = {};
};

// true when every step was written and (read_again_decides) the card reads again.
[[nodiscard]] bool commit_to_card(TForm_MAIN& f, const CommitRequest& request);

}  // namespace kadexa::commands
