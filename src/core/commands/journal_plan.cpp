// plan_recovery: the card's catalogue sectors judged against the record, then the sectors
// that do not yet hold the state chosen.
#include "core/commands/journal_plan.h"

#include <algorithm>

#include "core/catalogue/mapping_table_format.h"

namespace kadexa::commands {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Every byte the old one, the new one (when known) or erased: what a cut erase or program
// between the two leaves on flash.
bool between(const Bytes& card, const Bytes& before, const Bytes& after) {
    if (card.size() != before.size()) return false;
    if (!after.empty() && after.size() != card.size()) return false;
    for (std::size_t i = 0; i < card.size(); ++i) {
        const std::uint8_t c = card[i];
        if (c != before[i] && c != 0xFF && (after.empty() || c != after[i])) return false;
    }
    return true;
}

std::string sector_text(const JournalSector& s) {
    return "sector " + std::to_string(s.sector);
}

// What the sector must hold when the recovery ends; nullopt: left as it is.
std::optional<Bytes> target_of(const JournalSector& s, RecoveryKind kind) {
    if (kind == RecoveryKind::Complete) {
        if (!s.after.empty()) return s.after;
        if (s.role == SectorRole::Overwritten || s.before.empty()) return std::nullopt;
        return s.before;
    }
    if (s.before.empty()) return std::nullopt;
    return s.before;
}

// A mapping table the card holds whole (its sum right) that is not the one before: the job's
// own table, written to its end, whose bytes the record could not know in advance.
bool new_table_whole(const JournalRecord& r, std::span<const std::optional<Bytes>> now) {
    std::vector<std::size_t> halves;
    for (std::size_t i = 0; i < r.sectors.size(); ++i)
        if (r.sectors[i].role == SectorRole::MappingTable) halves.push_back(i);
    if (!r.data_done || halves.size() != 2 || halves[1] >= now.size()) return false;
    const auto& a = now[halves[0]];
    const auto& b = now[halves[1]];
    if (!a || !b) return false;
    if (*a == r.sectors[halves[0]].before && *b == r.sectors[halves[1]].before) return false;
    const auto table = catalogue::decode_mapping_table(*a, *b);
    return table && catalogue::mapping_table_valid(*table);
}

}  // namespace

bool is_catalogue_role(SectorRole role) {
    return role == SectorRole::Catalogue || role == SectorRole::System ||
           role == SectorRole::MappingTable || role == SectorRole::AllocTable ||
           role == SectorRole::DirTable;
}

RecoveryPlan plan_recovery(const JournalRecord& record, std::span<const std::optional<Bytes>> now) {
    RecoveryPlan plan;
    bool after_known = true;
    for (std::size_t i = 0; i < record.sectors.size(); ++i) {
        const JournalSector& s = record.sectors[i];
        if (!is_catalogue_role(s.role)) continue;
        // A catalogue sector whose new bytes the record lacks (a mapping table the card
        // placed as it wrote) cannot be completed, only put back.
        if (s.after.empty() && s.role != SectorRole::System) after_known = false;
        if (i >= now.size() || !now[i]) continue;  // unreadable: it is written in any case
        const Bytes& card = *now[i];
        // Before the catalogue writes began only the old state, or its erase, can be there.
        const Bytes& after = record.data_done ? s.after : Bytes{};
        // Written without the state after being known, any bytes may be the job's own.
        if (record.data_done && s.after.empty() && s.role == SectorRole::MappingTable) continue;
        if (!between(card, s.before, after)) {
            plan.kind = RecoveryKind::Discard;
            plan.reason = sector_text(s) + " holds what this job never wrote there";
            return plan;
        }
    }
    const bool table_whole = new_table_whole(record, now);
    plan.kind = record.data_done && (after_known || table_whole) ? RecoveryKind::Complete
                                                                 : RecoveryKind::PutBack;
    for (std::size_t i = 0; i < record.sectors.size(); ++i) {
        const JournalSector& s = record.sectors[i];
        if (table_whole && s.role == SectorRole::MappingTable) continue;
        std::optional<Bytes> target = target_of(s, plan.kind);
        if (!target) continue;
        if (i < now.size() && now[i] && *now[i] == *target) continue;
        plan.writes.push_back({s.sector, std::move(*target)});
    }
    std::sort(plan.writes.begin(), plan.writes.end(),
              [](const SectorWrite& a, const SectorWrite& b) { return a.sector < b.sector; });
    return plan;
}

}  // namespace kadexa::commands
