// The steps of one commit to the card as its watchers see them (the job, the card, what each
// destructive step will erase or overwrite) and CommitObserver, the hook called around them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/device/generation.h"

namespace kadexa::commands {

// The card a job writes, as detection identified it: what a record about the job is kept under.
struct CardIdentity {
    std::string serial;  // the serial number as the window shows it (Device_SN_Text)
    Generation generation = Generation::KDX1;
    std::uint32_t sector_count = 0;
};

enum class StepKind : std::uint8_t {
    Data,       // the job's data sectors
    Catalogue,  // the FAT sector and mapping table, or generation VI's tables: the last write
};

// One sector a step touches. Logical numbers go through the card's mapping table (IV, V);
// physical ones are addressed as they are (I-III, VI, the mapping sectors, a typed address).
struct CardSector {
    std::uint32_t sector = 0;
    bool physical = true;
    bool erase = false;  // erased (with what shares its erase unit), not only overwritten
};

struct CommitStep {
    StepKind kind = StepKind::Data;
    std::string name;                 // what the step writes, e.g. "data", "catalogue", "tables"
    std::vector<CardSector> sectors;  // every sector it will erase or overwrite
};

// One commit to the card: the queued data, then the catalogue or tables, then the card read
// again. `name` says which command asked ("install", "remove", "bundle install", ...).
struct CommitJob {
    std::string name;
    CardIdentity card;
    std::vector<CommitStep> data;  // in the order they are written
    CommitStep catalogue;          // written after every data step succeeded
    // Different for every job the window commits: a watcher tells jobs apart by it (a new
    // job may lie where an earlier one lay). A bundle adds each entry's data step just before
    // the entry is written, and the catalogue's sectors are made exact before its step.
    std::uint64_t number = 0;
};

// Called by the commit-to-card operation; every call has a do-nothing default. The window
// holds the one in use (TForm_MAIN::Commit_Observer; empty: none). A step that fails gets no
// after_step: the job ends there, and what was written before it stays written.
class CommitObserver {
public:
    virtual ~CommitObserver() = default;
    // Before the step's first write to the card. false stops the job before the step touches
    // anything (the job is reported as failed).
    virtual bool before_step(const CommitJob& job, const CommitStep& step) {
        (void)job;
        (void)step;
        return true;
    }
    // The step wrote all it had to.
    virtual void after_step(const CommitJob& job, const CommitStep& step) {
        (void)job;
        (void)step;
    }
    // The card was read again after the catalogue or table write and holds what was written.
    virtual void read_back_equal(const CommitJob& job) { (void)job; }
};

}  // namespace kadexa::commands
