// The queued job as its watchers see it before it is written: which card, which sectors the
// data step and the catalogue or table step will erase or overwrite.
// Example: CommitJob job = commands::queued_job(f, "install");
#pragma once

#include <string>

#include "core/commands/commit_steps.h"

namespace kadexa {
class TForm_MAIN;
}

namespace kadexa::commands {

[[nodiscard]] CardIdentity card_identity(const TForm_MAIN& f);

// Generations I-V: the sectors the sector table marks, then the FAT sector and the mapping
// pair; generation VI: the units of the files still to be programmed, then the table units.
[[nodiscard]] CommitJob queued_job(const TForm_MAIN& f, std::string name);

// Generation VI's units of the files still to be programmed, as they stand now.
[[nodiscard]] std::vector<CardSector> gen6_data_sectors(const TForm_MAIN& f);

// Generation VI's table units as they stand now (exact just before they are written).
[[nodiscard]] std::vector<CardSector> gen6_table_sectors(const TForm_MAIN& f);

}  // namespace kadexa::commands
