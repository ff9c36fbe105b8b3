// The watcher's calls of one commit, in the order of its steps.
#include "core/commands/commit_run.h"

#include <utility>

namespace kadexa::commands {

CommitRun::CommitRun(CommitObserver& observer, CommitJob job)
    : observer_(observer), job_(std::move(job)) {}

std::size_t CommitRun::add_data(CommitStep step) {
    step.kind = StepKind::Data;
    job_.data.push_back(std::move(step));
    return job_.data.size() - 1;
}

void CommitRun::set_catalogue_sectors(std::vector<CardSector> sectors) {
    job_.catalogue.sectors = std::move(sectors);
}

bool CommitRun::start_data(std::size_t k) {
    return observer_.before_step(job_, job_.data.at(k));
}

void CommitRun::data_done(std::size_t k) {
    observer_.after_step(job_, job_.data.at(k));
}

bool CommitRun::start_catalogue() {
    return observer_.before_step(job_, job_.catalogue);
}

void CommitRun::catalogue_done() {
    observer_.after_step(job_, job_.catalogue);
}

void CommitRun::proven() {
    observer_.read_back_equal(job_);
}

}  // namespace kadexa::commands
