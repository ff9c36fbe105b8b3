// The install's plan without a card: where each loaded item would go in the working catalogue,
// what a compaction of generations I-III would move first, and which items would be refused.
// Example: InstallPlan p = plan_install(in); for (const PlannedItem& i : p.items) show(i);
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/catalogue/compaction.h"
#include "core/catalogue/fat_record.h"
#include "core/catalogue/mapping_table_format.h"

namespace kadexa::catalogue {

// One loaded item: its first IN entry, how many entries it is made of (they share its
// place) and the sectors of its largest entry, which holds the item's data (0: the first's).
// members, when known, are all its entries; else the working catalogue gets entries copies of
// the first, the last with the item's sectors.
struct PlanItem {
    KDX_FatData entry;
    std::uint32_t entries = 1;
    std::uint32_t extent = 0;
    std::vector<KDX_FatData> members{};
    std::uint32_t sectors() const { return extent != 0 ? extent : entry.Sectors; }
};

enum class PlanQuestion { OverwriteSystem, InstallAgain };
enum class CompactionWay { Downwards, Upwards };

// The install itself, where the plan only supposes: each question put to the user, each
// compaction run on the card (the working catalogue afterwards; none when it failed).
struct PlanActions {
    std::function<bool(PlanQuestion)> ask;
    std::function<std::optional<std::vector<KDX_FatData>>(CompactionWay)> compact;
};

struct PlanInput {
    std::span<const KDX_FatData> slots;  // the working catalogue, slots[i - 1] is slot i
    std::span<const PlanItem> items;     // in the install list's order
    std::uint32_t sector_count = 0;
    std::uint64_t free_space = 0;  // the free space the install command checks first
    bool compacts = false;         // generations I-III pack the card to make room
    std::string_view system_name;
    bool asks_nothing = false;    // edition 4
    bool system_too_old = false;  // the card's system software refuses other software
    std::optional<bool> answer;   // to every question; none counts as No
    // Mapped cards: the table the logical space is packed with when the catalogue is written;
    // the starts planned are then those the card's catalogue will show.
    const MappingTable* packs_with = nullptr;
    const PlanActions* acts = nullptr;  // none: answer answers, compactions are planned only
};

enum class PlanOutcome {
    Placed,          // at start, a new entry
    ReplacesSystem,  // slot 1, at sector 0
    Skipped,         // left out by a question or a version check; the install goes on
    Refused,         // not placed; the items after it in its pass are not either
    NotReached,      // after a refusal in its pass
};

// Why an item was skipped or refused, for the install's own messages.
enum class PlanReason {
    None,
    Damaged,           // the working catalogue fails its checks
    SystemRefused,     // a system software older than V3.5
    NoSystem,          // the card holds no system software
    AnsweredNo,        // already on the card, not installed again
    SystemTooOld,      // the card's system software refuses other software
    NoRoom,            // not enough free space
    PackFirst,         // a mapped card must be packed by a programming run first
    CompactionFailed,  // the compaction did not complete
    NoFreeEntry,       // the catalogue's slots are all taken
};

struct PlannedItem {
    std::string name, version;
    std::uint32_t sectors = 0;
    PlanOutcome outcome = PlanOutcome::NotReached;
    PlanReason why = PlanReason::None;
    std::uint32_t start = 0;             // where the card's catalogue will list it
    std::vector<std::string> questions;  // asked before the item is placed, in order
    std::string reason;                  // why skipped or refused
    std::vector<EntryMove> moves;        // the compaction run before this item
};

struct InstallPlan {
    std::vector<PlannedItem> items;  // system software first, then the rest, in list order
    std::vector<KDX_FatData> slots;  // the working catalogue afterwards
    std::uint64_t sectors_written = 0;
    bool all_placed = false;
};

// The placement the install command makes, system software first, with the questions
// answered by answer. The compactions are planned from the catalogue alone: no data moves.
[[nodiscard]] InstallPlan plan_install(const PlanInput& in);

// The same placement without the free-space test the install command makes first: what the
// install applies, one item at a time, with in.acts set.
[[nodiscard]] InstallPlan place_items(const PlanInput& in);

// "placed", "replaces system", "skipped", "refused", "not reached".
[[nodiscard]] const char* outcome_text(PlanOutcome o);

}  // namespace kadexa::catalogue
