#include "core/catalogue/install_plan.h"

#include <map>

#include "core/catalogue/catalogue_checks.h"
#include "core/catalogue/logical_packing.h"
#include "core/catalogue/placement.h"
#include "core/catalogue/slot_array.h"

namespace kadexa::catalogue {
namespace {

constexpr const char* kNoRoom = "not enough free space";
constexpr const char* kNotPacked = "the free space could not be packed";
constexpr const char* kPackFirst =
    "the card's logical space must be packed first: install the others, then this one";

class Planner {
public:
    explicit Planner(const PlanInput& in)
        : in_(in), slots_(in.slots.begin(), in.slots.end()), table_(in.sector_count) {}

    void pass(bool system) {
        bool refused = false;
        for (const PlanItem& item : in_.items) {
            if (is_system_name(fat_text(item.entry.Name), in_.system_name) != system) continue;
            PlannedItem p;
            p.name = fat_text(item.entry.Name);
            p.version = fat_text(item.entry.Version);
            p.sectors = item.sectors();
            if (!refused) place(item, p);
            refused = refused || p.outcome == PlanOutcome::Refused;
            plan_.items.push_back(std::move(p));
        }
    }

    InstallPlan finish() {
        // Packing waits until both passes are over, because it renumbers the starts that the
        // placement of later items still works with.
        if (in_.packs_with) pack();
        plan_.slots = std::move(slots_);
        plan_.all_placed = true;
        for (const PlannedItem& p : plan_.items)
            plan_.all_placed = plan_.all_placed && (p.outcome == PlanOutcome::Placed ||
                                                    p.outcome == PlanOutcome::ReplacesSystem);
        return std::move(plan_);
    }

private:
    // The catalogue write of a mapped card renumbers the groups to the top of the logical
    // space; the used entries in slot order, as the write takes them.
    void pack() {
        std::vector<KDX_FatData> used;
        for (const KDX_FatData& e : slots_)
            if (e.Kind != 0) used.push_back(e);
        PackedSpace packed = pack_logical_space(used, *in_.packs_with, in_.sector_count);
        // Entries sharing a Start move together, so one old start leads to one new start and a
        // single key serves the whole group.
        std::map<std::uint32_t, std::uint32_t> moved;
        for (std::size_t i = 0; i < used.size() && i < packed.entries.size(); ++i)
            moved[used[i].Start] = packed.entries[i].Start;
        for (PlannedItem& p : plan_.items)
            if (p.outcome == PlanOutcome::Placed || p.outcome == PlanOutcome::ReplacesSystem)
                if (const auto it = moved.find(p.start); it != moved.end()) p.start = it->second;
        slots_ = std::move(packed.entries);
    }

    bool ask(PlannedItem& p, PlanQuestion kind, std::string question) {
        p.questions.push_back(std::move(question));
        if (in_.acts) return in_.acts->ask(kind);
        return in_.answer.value_or(false);
    }

    static void refuse(PlannedItem& p, PlanReason why, std::string text) {
        p.outcome = PlanOutcome::Refused;
        p.why = why;
        p.reason = std::move(text);
    }

    static void skip(PlannedItem& p, PlanReason why, std::string text) {
        p.outcome = PlanOutcome::Skipped;
        p.why = why;
        p.reason = std::move(text);
    }

    bool compact(PlannedItem& p, CompactionWay way) {
        if (in_.acts) {
            std::optional<std::vector<KDX_FatData>> packed = in_.acts->compact(way);
            if (!packed) {
                refuse(p, PlanReason::CompactionFailed, kNotPacked);
                return false;
            }
            slots_ = std::move(*packed);
            return true;
        }
        CompactionInput c;
        c.slots = slots_;
        c.table = table_;
        c.sector_count = in_.sector_count;
        c.plan_only = true;
        CompactionResult r =
            way == CompactionWay::Upwards ? compact_upwards(c) : compact_downwards(c);
        if (!r.ok) {
            refuse(p, PlanReason::CompactionFailed, kNotPacked);
            return false;
        }
        for (const EntryMove& m : r.moves) plan_.sectors_written += m.sectors;
        p.moves = std::move(r.moves);
        slots_ = std::move(r.slots);
        table_ = std::move(r.table);
        return true;
    }

    bool replace_system(const PlanItem& item, PlannedItem& p) {
        const std::uint32_t size = item.entry.Sectors;
        if (slots_.size() <= 1) {
            if (size > in_.sector_count) {
                refuse(p, PlanReason::NoRoom, kNoRoom);
                return false;
            }
            slots_.resize(1);
        } else if (size > slots_[0].Sectors && !system_fits(slots_, size, in_.sector_count)) {
            if (!in_.compacts) {
                refuse(p, PlanReason::PackFirst, kPackFirst);
                return false;
            }
            if (packed_free(slots_, in_.sector_count) + slots_[0].Sectors < size) {
                refuse(p, PlanReason::NoRoom, kNoRoom);
                return false;
            }
            if (!compact(p, CompactionWay::Upwards)) return false;
            if (!system_fits(slots_, size, in_.sector_count)) {
                refuse(p, PlanReason::NoRoom, kNoRoom);
                return false;
            }
        }
        slots_[0] = item.entry;
        slots_[0].Start = 0;
        p.outcome = PlanOutcome::ReplacesSystem;
        p.start = 0;
        return true;
    }

    std::optional<std::uint32_t> ordinary_place(std::uint32_t size, PlannedItem& p) {
        std::uint64_t start = first_fit(slots_, size);
        if (start + size <= in_.sector_count) return static_cast<std::uint32_t>(start);
        if (!in_.compacts) {
            refuse(p, PlanReason::PackFirst, kPackFirst);
            return std::nullopt;
        }
        if (packed_free(slots_, in_.sector_count) < size) {
            refuse(p, PlanReason::NoRoom, kNoRoom);
            return std::nullopt;
        }
        if (!compact(p, CompactionWay::Downwards)) return std::nullopt;
        start = end_of_last(slots_);
        if (start + size > in_.sector_count) {
            refuse(p, PlanReason::NoRoom, kNoRoom);
            return std::nullopt;
        }
        return static_cast<std::uint32_t>(start);
    }

    void place(const PlanItem& item, PlannedItem& p) {
        if (!findings_checked_) {
            findings_checked_ = true;
            damaged_ = !check_catalogue_entries(slots_, in_.sector_count).empty();
        }
        if (damaged_) return refuse(p, PlanReason::Damaged, "the card's catalogue is damaged");
        const bool card_empty = slots_.empty() || slots_[0].Kind == 0;
        bool replace = false;
        if (is_system_name(p.name, in_.system_name)) {
            if (system_version_refused(p.version))
                return skip(p, PlanReason::SystemRefused,
                            "a system software older than V3.5 is never installed");
            replace = card_empty || in_.asks_nothing ||
                      ask(p, PlanQuestion::OverwriteSystem,
                          "overwrite the system software " + std::string(in_.system_name) + "?");
        }
        if (!replace) {
            if (card_empty)
                return refuse(p, PlanReason::NoSystem,
                              "the card holds no system software: install it first");
            if (!in_.asks_nothing && has_same_entry(slots_, item.entry) &&
                !ask(p, PlanQuestion::InstallAgain,
                     p.name + " " + p.version + " is on the card already; install it again?"))
                return skip(p, PlanReason::AnsweredNo,
                            "already on the card, not installed again (answered No)");
            if (too_old_)
                return skip(p, PlanReason::SystemTooOld,
                            "the card's system software is too old for it");
        }
        // A new system software takes slot 1 alone; another item's group its largest entry.
        const std::uint32_t size = replace ? item.entry.Sectors : item.sectors();
        if (replace) {
            if (!replace_system(item, p)) return;
            too_old_ = false;
        } else {
            const std::optional<std::uint32_t> at = ordinary_place(size, p);
            if (!at) return;
            if (slots_.size() + item.entries > SlotArray<KDX_FatData>::kMaxSlots)
                return refuse(p, PlanReason::NoFreeEntry, "the catalogue has no free entry");
            for (std::uint32_t k = 0; k < item.entries; ++k) {
                KDX_FatData e = k < item.members.size() ? item.members[k] : item.entry;
                e.Start = *at;
                // Only the first entry is known: the last stands for the group's largest.
                if (item.members.size() < item.entries && k + 1 == item.entries) e.Sectors = size;
                slots_.push_back(e);
            }
            p.outcome = PlanOutcome::Placed;
            p.start = *at;
        }
        for (std::uint64_t s = p.start; s < std::uint64_t{p.start} + size && s < table_.size(); ++s)
            table_[s].Rewrite = 1;
        plan_.sectors_written += size;
    }

    const PlanInput& in_;
    std::vector<KDX_FatData> slots_;
    std::vector<SectorRecord> table_;
    InstallPlan plan_;
    bool findings_checked_ = false, damaged_ = false;
    bool too_old_ = in_.system_too_old;
};

}  // namespace

InstallPlan place_items(const PlanInput& in) {
    Planner planner(in);
    planner.pass(true);
    planner.pass(false);
    return planner.finish();
}

InstallPlan plan_install(const PlanInput& in) {
    std::uint64_t required = 0;
    for (const PlanItem& item : in.items) required += item.entry.Sectors;
    if (in.free_space < required) {
        InstallPlan plan;
        for (const PlanItem& item : in.items) {
            PlannedItem p;
            p.name = fat_text(item.entry.Name);
            p.version = fat_text(item.entry.Version);
            p.sectors = item.sectors();
            p.outcome = PlanOutcome::Refused;
            p.why = PlanReason::NoRoom;
            p.reason = kNoRoom;
            plan.items.push_back(std::move(p));
        }
        plan.slots.assign(in.slots.begin(), in.slots.end());
        return plan;
    }
    return place_items(in);
}

const char* outcome_text(PlanOutcome o) {
    switch (o) {
        case PlanOutcome::Placed:
            return "placed";
        case PlanOutcome::ReplacesSystem:
            return "replaces system";
        case PlanOutcome::Skipped:
            return "skipped";
        case PlanOutcome::Refused:
            return "refused";
        case PlanOutcome::NotReached:
            break;
    }
    // NotReached ends up here, as would a value outside the enumeration, so the result is never
    // null.
    return "not reached";
}

}  // namespace kadexa::catalogue
