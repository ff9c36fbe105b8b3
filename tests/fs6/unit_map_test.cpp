// The card map of a generation-6 card from its tables: the directory and allocation tables,
// each file's chain as runs of adjacent units, files still to be programmed, the free chain,
// and broken chains mapped without a gap.
#include "core/fs6/unit_map.h"

#include <gtest/gtest.h>

#include <vector>

#include "fs6/fs6_fixture.h"
#include "support/card_map_checks.h"

namespace kadexa::fs6 {
namespace {

using catalogue::MapKind;

// A card of 64 units (directory 0-3, data 4-62, allocation table 63) whose data units are
// all linked by hand: the chains are given, the free chain is the rest in order.
class Fs6UnitMap : public ::testing::Test {
protected:
    Tables t = test::formatted(64);

    void file(std::uint32_t id, const char* name, std::vector<std::uint32_t> units,
              bool dirty = false) {
        KDX6_DirTable& e = t.Dir[id];
        e.Attr = kFile;
        set_name(e.Name, name);
        e.FirstUnit = units.front();
        e.UnitCount = static_cast<std::uint16_t>(units.size());
        e.DataDirty = dirty ? 1 : 0;
        link(units);
    }
    void link(const std::vector<std::uint32_t>& units) {
        for (std::size_t i = 0; i < units.size(); ++i)
            set_uat(t, units[i], i + 1 < units.size() ? units[i + 1] : 0);
    }
    void free_chain(std::vector<std::uint32_t> units) {
        t.root().FreeUnitHead = units.front();
        t.root().FreeUnitCount = static_cast<std::uint32_t>(units.size());
        link(units);
    }
    static std::vector<std::uint32_t> range(std::uint32_t from, std::uint32_t to) {
        std::vector<std::uint32_t> v;
        for (std::uint32_t u = from; u <= to; ++u) v.push_back(u);
        return v;
    }
};

struct Want {
    std::uint32_t start, sectors;
    MapKind kind;
    std::uint32_t chain;  // 0: none
    const char* name;
};

void expect_runs(const catalogue::CardMap& map, const std::vector<Want>& want) {
    kadexa::test::expect_covers_once(map);
    ASSERT_EQ(map.runs.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE("run " + std::to_string(i));
        const catalogue::MapRun& r = map.runs[i];
        EXPECT_EQ(r.start, want[i].start);
        EXPECT_EQ(r.sectors, want[i].sectors);
        EXPECT_STREQ(catalogue::map_kind_text(r.kind), catalogue::map_kind_text(want[i].kind));
        EXPECT_EQ(r.chain.value_or(0), want[i].chain);
        EXPECT_EQ(r.name, want[i].name);
        EXPECT_FALSE(r.slot.has_value());
    }
}

TEST_F(Fs6UnitMap, ChainsTablesAndFreeSpace) {
    file(1, "SYSTEM\nV1.00", {4, 5});
    file(2, "AUDI\nV2.00\nEU", {6, 7, 10});
    file(3, "BMW\nV3.00", {8, 9}, true);
    free_chain(range(11, 62));
    expect_runs(unit_map(t), {{0, 4, MapKind::Catalogue, 0, "directory table"},
                              {4, 2, MapKind::System, 4, "SYSTEM V1.00"},
                              {6, 2, MapKind::Entry, 6, "AUDI V2.00 EU"},
                              {8, 2, MapKind::Planned, 8, "BMW V3.00"},
                              {10, 1, MapKind::Entry, 6, "AUDI V2.00 EU"},
                              {11, 52, MapKind::Free, 0, ""},
                              {63, 1, MapKind::Table, 0, "allocation table"}});
}

TEST_F(Fs6UnitMap, FreshlyFormattedCardIsAllFreeBetweenItsTables) {
    expect_runs(unit_map(t), {{0, 4, MapKind::Catalogue, 0, "directory table"},
                              {4, 59, MapKind::Free, 0, ""},
                              {63, 1, MapKind::Table, 0, "allocation table"}});
}

TEST_F(Fs6UnitMap, BrokenChainsAreMappedAsFarAsTheyGo) {
    file(1, "LOOP", {30, 31});
    set_uat(t, 31, 30);  // a cycle
    t.Dir[1].UnitCount = 1000;
    file(2, "INTO\nTABLE", {40, 63});  // runs into the allocation table
    file(3, "SHARED", {50, 51});
    std::vector<std::uint32_t> free = range(4, 20);
    free.push_back(51);  // also the last unit of SHARED
    free_chain(free);
    set_uat(t, 20, 51);
    expect_runs(unit_map(t), {{0, 4, MapKind::Catalogue, 0, "directory table"},
                              {4, 17, MapKind::Free, 0, ""},
                              {21, 9, MapKind::Lost, 0, ""},
                              {30, 2, MapKind::Entry, 30, "LOOP"},
                              {32, 8, MapKind::Lost, 0, ""},
                              {40, 1, MapKind::Entry, 40, "INTO TABLE"},
                              {41, 9, MapKind::Lost, 0, ""},
                              {50, 1, MapKind::Entry, 50, "SHARED"},
                              {51, 1, MapKind::Conflict, 0, ""},
                              {52, 11, MapKind::Lost, 0, ""},
                              {63, 1, MapKind::Table, 0, "allocation table"}});
}

}  // namespace
}  // namespace kadexa::fs6
