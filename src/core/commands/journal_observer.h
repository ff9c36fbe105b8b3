// JournalObserver: the power-loss journal kept around every commit to the card. Before a step
// destroys a sector the card's old state relies on, that sector is read proven into the card's
// record, which is written before the step runs and removed once the card read back equal.
// Example: f.Commit_Observer = std::make_shared<commands::JournalObserver>(f);
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>

#include "core/commands/commit_steps.h"
#include "core/commands/journal_record.h"

namespace kadexa {
class TForm_MAIN;
}

namespace kadexa::commands {

class JournalObserver final : public CommitObserver {
public:
    explicit JournalObserver(TForm_MAIN& f) : f_(f) {}
    // false (with the reason in Memo1) when the card has an open or damaged record, or when
    // a sector to keep cannot be read proven or the record cannot be written.
    bool before_step(const CommitJob& job, const CommitStep& step) override;
    void after_step(const CommitJob& job, const CommitStep& step) override;
    void read_back_equal(const CommitJob& job) override;

    // What the journal holds of the job under way (for tests and the benchmark).
    const std::optional<JournalRecord>& record() const { return record_; }
    // Writes of the record since this observer was made.
    unsigned record_writes() const { return record_writes_; }

    // The state of the job under way; the free functions of the .cpp fill it.
    struct JobState {
        std::optional<std::uint64_t> number;  // the job's own number
        std::set<std::uint32_t> relied_on;    // physical sectors the card's old state reads
        std::set<std::uint32_t> targets;      // physical sectors the job's steps write
        // Mapped cards: sectors the old table still names that the job's logical writes may
        // take, being free in memory (a removed entry's).
        std::set<std::uint32_t> reused;
        // Proven copies read as the job began (the mapping table's pair), kept for the record.
        std::map<std::uint32_t, std::vector<std::uint8_t>> early;
        bool refused = false;
    };

private:
    TForm_MAIN& f_;
    JobState state_;
    std::optional<JournalRecord> record_;  // written to the data folder once it holds a sector
    unsigned record_writes_ = 0;
};

}  // namespace kadexa::commands
