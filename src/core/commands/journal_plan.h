// What a recovery does with an open record, decided from the record and what the card's saved
// sectors hold now: complete the job, put the old state back, or refuse a card changed since.
// Example: RecoveryPlan p = plan_recovery(record, now); for (auto& w : p.writes) write(w);
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/commands/journal_record.h"

namespace kadexa::commands {

enum class RecoveryKind {
    PutBack,   // the old catalogue and every kept sector written back
    Complete,  // the catalogue the job was writing written to its end
    Discard,   // the card holds a catalogue the job never wrote: the record is not applied
};

struct SectorWrite {
    std::uint32_t sector = 0;
    std::vector<std::uint8_t> bytes;
    bool operator==(const SectorWrite&) const = default;
};

struct RecoveryPlan {
    RecoveryKind kind = RecoveryKind::PutBack;
    std::string reason;               // for Discard: what differs
    std::vector<SectorWrite> writes;  // by sector, only those that differ from the card now
};

// A catalogue sector (FAT sector, its pair's system sector, a table half) the job reads as the
// card's state; the others are data the job keeps or overwrites.
[[nodiscard]] bool is_catalogue_role(SectorRole role);

// now[i]: what record.sectors[i] holds on the card now; nullopt when it could not be read.
// A catalogue sector must be the state before, the state after, or between them (each byte
// the old, the new, or erased); otherwise the plan is Discard. The job is completed when its
// data were all written and the state after is known (or, for a mapping table whose bytes
// the record cannot know, the card holds a whole new table), else put back.
[[nodiscard]] RecoveryPlan plan_recovery(
    const JournalRecord& record, std::span<const std::optional<std::vector<std::uint8_t>>> now);

}  // namespace kadexa::commands
