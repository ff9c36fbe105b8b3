// The placement plan install --dry-run prints: the window's catalogue and loaded items handed
// to the pure planner, and its answer shown item by item.
#include "cli/cli_install_plan.h"

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/cli_card.h"
#include "cli/cli_card_map.h"
#include "cli/cli_output.h"
#include "cli/cli_texts.h"
#include "core/catalogue/install_plan.h"
#include "core/ui/card_map_view.h"
#include "core/ui/list_rows.h"
#include "core/ui/loaded_items_plan.h"

namespace kadexa::cli {

namespace {

using Json = nlohmann::ordered_json;
using catalogue::PlanOutcome;

std::string range_text(std::uint32_t start, std::uint32_t sectors) {
    return sectors <= 1 ? text_of(tr("sector %u"), start)
                        : text_of(tr("sectors %u-%u"), start, start + sectors - 1);
}

std::string answer_text(std::optional<bool> answer) {
    return answer ? (*answer ? tr("yes") : tr("no")) : tr("no (no answer given)");
}

void print_text(const TForm_MAIN& f, const catalogue::InstallPlan& plan,
                std::optional<bool> answer) {
    std::fprintf(out(), tr("Plan for the %s cartridge (%u sectors, %u free):\n"),
                 generation_name(f.Device_Generation), f.Device_SectorCount,
                 f.Function_FreeSpace());
    for (const catalogue::PlannedItem& p : plan.items) {
        const std::string name = p.name + (p.version.empty() ? "" : " " + p.version);
        for (const std::string& q : p.questions)
            std::fprintf(out(), tr("  %s: asks \"%s\": %s\n"), name.c_str(), q.c_str(),
                         answer_text(answer).c_str());
        for (const catalogue::EntryMove& m : p.moves)
            std::fprintf(out(), tr("  compaction moves %s to %s\n"),
                         range_text(m.from, m.sectors).c_str(),
                         range_text(m.to, m.sectors).c_str());
        std::string what;
        switch (p.outcome) {
            case PlanOutcome::Placed:
                what = text_of(tr("to %s"), range_text(p.start, p.sectors).c_str());
                break;
            case PlanOutcome::ReplacesSystem:
                what = text_of(tr("replaces the system software, %s"),
                               range_text(0, p.sectors).c_str());
                break;
            case PlanOutcome::NotReached:
                what = tr("not placed: an item before it was refused");
                break;
            default:
                what = std::string(catalogue::outcome_text(p.outcome)) + ": " + p.reason;
                break;
        }
        std::fprintf(out(), tr("  %s (%u sectors): %s\n"), name.c_str(), p.sectors, what.c_str());
    }
    std::fprintf(out(),
                 tr("Sectors to write: %llu (and the catalogue). Dry run: nothing was written.\n"),
                 static_cast<unsigned long long>(plan.sectors_written));
}

Json plan_json(const TForm_MAIN& f, const catalogue::InstallPlan& plan,
               std::optional<bool> answer) {
    Json items = Json::array();
    for (const catalogue::PlannedItem& p : plan.items) {
        Json questions = Json::array(), moves = Json::array();
        for (const std::string& q : p.questions)
            questions.push_back({{"text", q}, {"answer", answer.value_or(false)}});
        for (const catalogue::EntryMove& m : p.moves)
            moves.push_back({{"from", m.from}, {"to", m.to}, {"sectors", m.sectors}});
        const bool placed =
            p.outcome == PlanOutcome::Placed || p.outcome == PlanOutcome::ReplacesSystem;
        items.push_back({{"name", p.name},
                         {"version", p.version},
                         {"sectors", p.sectors},
                         {"outcome", catalogue::outcome_text(p.outcome)},
                         {"start", placed ? Json(p.start) : Json(nullptr)},
                         {"reason", p.reason},
                         {"questions", questions},
                         {"moves_before", moves}});
    }
    return {{"dry_run", true},
            {"generation", generation_name(f.Device_Generation)},
            {"sector_count", f.Device_SectorCount},
            {"free_space", f.Function_FreeSpace()},
            {"items", items},
            {"sectors_written", plan.sectors_written},
            {"all_placed", plan.all_placed}};
}

}  // namespace

int print_install_plan(TForm_MAIN& f, std::optional<bool> answer, bool json, bool map) {
    // Every row, as the install command selects them all.
    ui::select_all(f.ListView_FAT_IN, true);
    const catalogue::InstallPlan plan =
        ui::plan_loaded_items(f, ui::selected_keys(f.ListView_FAT_IN), answer);
    if (json) {
        Json j = plan_json(f, plan, answer);
        if (map) j["map"] = card_map_json(ui::card_map_of(f));
        std::fprintf(out(), "%s\n", j.dump(2, ' ', false, Json::error_handler_t::replace).c_str());
    } else {
        print_text(f, plan, answer);
        if (map) print_card_map(ui::card_map_of(f));
    }
    bool refused = false;
    for (const catalogue::PlannedItem& p : plan.items)
        refused =
            refused || p.outcome == PlanOutcome::Refused || p.outcome == PlanOutcome::NotReached;
    return refused ? kExitFailed : kExitOk;
}

}  // namespace kadexa::cli
