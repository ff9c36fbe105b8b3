// Where journal records live: one file per card serial in the data folder's "journal" folder,
// each replaced atomically and synced with its folder, so a cut leaves the old or the new one.
// Example: if (auto why = save_record(dir, r); !why.empty()) report(why);
#pragma once

#include <string>

#include "core/commands/journal_record.h"

namespace kadexa::commands {

// What the data folder holds for one serial.
struct StoredRecord {
    enum class State { None, Open, Damaged };
    State state = State::None;
    JournalRecord record;  // when Open
    std::string problem;   // when Damaged: why the file is no record
    bool open() const { return state == State::Open; }
    bool damaged() const { return state == State::Damaged; }
};

// data_dir ends with "/"; the serial's file name keeps its letters and digits only.
[[nodiscard]] std::string record_path(const std::string& data_dir, const std::string& serial);
[[nodiscard]] StoredRecord load_record(const std::string& data_dir, const std::string& serial);
// The reason on failure, empty on success; the folder is made when missing.
[[nodiscard]] std::string save_record(const std::string& data_dir, const JournalRecord& record);
// The record closed: its file removed and the removal synced. The reason on failure.
[[nodiscard]] std::string remove_record(const std::string& data_dir, const std::string& serial);

}  // namespace kadexa::commands
