// The Kadexa VI placement plan: the install's own placement run on the window's tables, each
// file's unit chain read off them, and the tables put back as they were.
#include "cli/cli_fs6_plan.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/cli_card.h"
#include "cli/cli_output.h"
#include "cli/cli_texts.h"
#include "core/fs6/dir_entry.h"

namespace kadexa::cli {

namespace {

using Json = nlohmann::ordered_json;

struct PlannedItem {
    std::string name, version;
    std::uint32_t units_needed = 0;
    std::string outcome;  // "placed", "left", "refused", "not reached"
    std::vector<std::uint32_t> units;
};

bool is_system(const TForm_MAIN& f, const ui::FAT_ShowItem& item) {
    return !f.SystemFileName.empty() &&
           item.Name.compare(0, f.SystemFileName.size(), f.SystemFileName) == 0;
}

// The file nodes whose data a run would program.
std::vector<std::uint32_t> dirty_files(const fs6::Tables& t) {
    std::vector<std::uint32_t> ids;
    for (std::uint32_t id = 1; id < t.M(); ++id)
        if (fs6::kind_of(t.Dir[id]) == fs6::kFile && t.Dir[id].DataDirty != 0) ids.push_back(id);
    return ids;
}

// A node's units in chain order, as far as the chain stays in the data units.
std::vector<std::uint32_t> chain_of(const fs6::Tables& t, std::uint32_t id) {
    std::vector<std::uint32_t> units;
    std::uint32_t u = t.Dir[id].FirstUnit;
    for (std::uint32_t i = 0; i < t.Dir[id].UnitCount; ++i) {
        if (i > 0) u = u < t.UnitAllocTable.size() ? t.UnitAllocTable[u] : 0;
        if (!t.is_data_unit(u)) break;
        units.push_back(u);
    }
    return units;
}

// "4-5, 14-15": runs of consecutive units.
std::string runs_text(const std::vector<std::uint32_t>& units) {
    std::string text;
    for (std::size_t i = 0; i < units.size();) {
        std::size_t j = i;
        while (j + 1 < units.size() && units[j + 1] == units[j] + 1) ++j;
        text += (text.empty() ? "" : ", ") + std::to_string(units[i]) +
                (j > i ? "-" + std::to_string(units[j]) : "");
        i = j + 1;
    }
    return text;
}

std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

}  // namespace

int print_fs6_install_plan(TForm_MAIN& f, bool json) {
    const fs6::Tables before = f.KDX6_Tables;
    const std::uint32_t free_before = before.M() > 0 ? before.root().FreeUnitCount : 0;
    std::vector<std::size_t> order;
    for (std::size_t k = 0; k < f.ShowItems_IN.size(); ++k)
        if (is_system(f, f.ShowItems_IN[k])) order.push_back(k);
    for (std::size_t k = 0; k < f.ShowItems_IN.size(); ++k)
        if (!is_system(f, f.ShowItems_IN[k])) order.push_back(k);

    std::vector<PlannedItem> plan;
    bool refused = false;
    for (const std::size_t k : order) {
        const ui::FAT_ShowItem& item = f.ShowItems_IN[k];
        PlannedItem p{item.Name, trimmed(item.Version), 0, "not reached", {}};
        for (const std::uint16_t slot : ui::slots_of(item))
            if (slot >= 1 && slot <= f.FatCount_IN) p.units_needed += f.FatData_IN[slot].Sectors;
        if (!refused) {
            const std::vector<std::uint32_t> was = dirty_files(f.KDX6_Tables);
            // As the install does: the first refusal ends the placement.
            refused = !f.KDX6_Function_FATADD(ui::slots_of(item));
            p.outcome = refused ? "refused" : "left";
            if (!refused)
                for (const std::uint32_t id : dirty_files(f.KDX6_Tables))
                    if (std::find(was.begin(), was.end(), id) == was.end()) {
                        const std::vector<std::uint32_t> units = chain_of(f.KDX6_Tables, id);
                        p.units.insert(p.units.end(), units.begin(), units.end());
                        p.outcome = "placed";
                    }
        }
        plan.push_back(std::move(p));
    }
    const std::uint32_t free_after = f.KDX6_Tables.M() > 0 ? f.KDX6_Tables.root().FreeUnitCount : 0;
    f.KDX6_Tables = before;

    if (json) {
        Json items = Json::array();
        for (const PlannedItem& p : plan) {
            Json runs = Json::array();
            for (std::size_t i = 0; i < p.units.size();) {
                std::size_t j = i;
                while (j + 1 < p.units.size() && p.units[j + 1] == p.units[j] + 1) ++j;
                runs.push_back({{"first", p.units[i]}, {"last", p.units[j]}});
                i = j + 1;
            }
            items.push_back({{"name", p.name},
                             {"version", p.version},
                             {"units_needed", p.units_needed},
                             {"outcome", p.outcome},
                             {"units", runs}});
        }
        const Json j = {
            {"dry_run", true},          {"generation", generation_name(f.Device_Generation)},
            {"units", f.KDX6_Tables.N}, {"free_units", free_before},
            {"items", items},           {"free_units_after", free_after},
            {"all_placed", !refused}};
        std::fprintf(out(), "%s\n", j.dump(2).c_str());
    } else {
        std::fprintf(out(), tr("Dry run on a %s card of %u units, %u free: nothing is written.\n"),
                     generation_name(f.Device_Generation), f.KDX6_Tables.N, free_before);
        for (const PlannedItem& p : plan) {
            const std::string what = p.name + (p.version.empty() ? "" : " " + p.version);
            if (p.outcome == "placed")
                std::fprintf(out(), tr("%s: to units %s (%zu units)\n"), what.c_str(),
                             runs_text(p.units).c_str(), p.units.size());
            else if (p.outcome == "left")
                std::fprintf(out(),
                             tr("%s: left as it is (the card holds it, or a newer version)\n"),
                             what.c_str());
            else if (p.outcome == "refused")
                std::fprintf(out(), tr("%s: refused (%u units needed, %u free)\n"), what.c_str(),
                             p.units_needed, free_after);
            else
                std::fprintf(out(), tr("%s: not reached (an earlier item was refused)\n"),
                             what.c_str());
        }
        std::fprintf(out(), tr("Free space after: %u units\n"), free_after);
    }
    return refused ? kExitFailed : kExitOk;
}

}  // namespace kadexa::cli
