// CommitRun: one commit's job and its watcher, called in order around the steps as they are
// written. Example: CommitRun run(observer, job); if (run.start_data(0)) { write();
// run.data_done(0); }
#pragma once

#include <cstddef>

#include "core/commands/commit_steps.h"

namespace kadexa::commands {

class CommitRun {
public:
    CommitRun(CommitObserver& observer, CommitJob job);

    const CommitJob& job() const { return job_; }
    // A data step known only as the job goes (a bundle's entry, placed just before it is
    // written); its index.
    std::size_t add_data(CommitStep step);
    // What the catalogue step will write, once it is known exactly.
    void set_catalogue_sectors(std::vector<CardSector> sectors);

    // false: the watcher stopped the job before the step.
    [[nodiscard]] bool start_data(std::size_t k);
    void data_done(std::size_t k);
    [[nodiscard]] bool start_catalogue();
    void catalogue_done();
    // The card, read again, holds the catalogue or tables the job wrote.
    void proven();

private:
    CommitObserver& observer_;
    CommitJob job_;
};

}  // namespace kadexa::commands
