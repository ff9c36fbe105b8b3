// The allocation table rebuilt from the directory: a table caught between two states (the
// directory of before, the table of after) comes out as the directory's, and a directory whose
// chains cannot be the files' is refused.
#include "core/fs6/uat_rebuild.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "core/fs6/table_check.h"
#include "core/fs6/tree_walk.h"
#include "core/fs6/uat_table.h"
#include "fs6/fs6_fixture.h"
#include "fs6/fs6_model.h"

namespace kadexa::fs6 {
namespace {

using Chains = std::map<std::uint32_t, std::vector<std::uint32_t>>;  // node -> its units

Chains file_chains(const Tables& t) {
    Chains out;
    for (const TreeNode& n : walk_tree(t).nodes) {
        const KDX6_DirTable& e = t.Dir[n.id];
        if (kind_of(e) != kFile) continue;
        std::vector<std::uint32_t>& units = out[n.id];
        std::uint32_t u = e.FirstUnit;
        for (std::uint32_t i = 0; i < e.UnitCount && u != 0 && u < t.N;
             ++i, u = t.UnitAllocTable[u])
            units.push_back(u);
    }
    return out;
}

std::uint32_t create(Tables& t, const char* folder, const char* name, std::uint16_t units) {
    KDX6_FILE_OP op;
    op.UnitCount = units;
    op.FileName = name;
    op.DirPath = folder;
    const CreateOutcome c = KDX6_Create_file(t, op, 2);
    EXPECT_TRUE(c.ok) << t.fault;
    return c.id;
}

// A small card holding three files; C is split: a deleted file's two units, then one past B.
struct Card {
    Tables t = test::formatted(64);
    std::uint32_t a = 0, b = 0, c = 0;
    Card() {
        a = create(t, "X", "A", 3);
        const std::uint32_t gap = create(t, "X", "GAP", 2);
        b = create(t, "X", "B", 2);
        EXPECT_EQ(KDX6_Delete_Node_By_ID(t, gap), Deleted::ok);
        c = create(t, "", "C", 3);
        refresh_check_word(t);
        EXPECT_TRUE(check_tables(t).sound());
    }
};

// The rebuild of cut is sound and gives every file of before its chain; a file the job reused
// units of keeps what its chain still holds and is named short. Returns the short files.
std::vector<std::uint32_t> expect_rebuilds_to(const Tables& cut, const Tables& before) {
    const UatRebuild r = rebuild_uat(cut);
    EXPECT_TRUE(r.ok()) << r.why;
    if (!r.ok()) return {};
    Tables fixed = cut;
    adopt_uat(fixed, r.entries);
    const TableCheck c = check_tables(fixed);
    for (const Finding& f : c.findings) ADD_FAILURE() << f.text;
    EXPECT_TRUE(uat_check_ok(fixed.UnitAllocTable));
    EXPECT_EQ(count_free_units(fixed).count, before.root().FreeUnitCount);
    Chains want = file_chains(before), got = file_chains(fixed);
    std::vector<std::uint32_t> short_ids;
    for (const ShortFile& s : r.short_files) {
        short_ids.push_back(s.node);
        const std::vector<std::uint32_t> kept(want[s.node].begin(), want[s.node].begin() + s.found);
        EXPECT_EQ(std::vector<std::uint32_t>(got[s.node].begin(), got[s.node].begin() + s.found),
                  kept)
            << "node " << s.node;
        EXPECT_EQ(got[s.node].size(), want[s.node].size());
        want.erase(s.node);
        got.erase(s.node);
    }
    EXPECT_EQ(got, want);
    return short_ids;
}

// The directory of before over the allocation table after a change: what a cut between the
// two table writes leaves.
TEST(UatRebuild, ATableAheadOfItsDirectoryComesBackAsTheDirectorys) {
    struct Case {
        const char* why;
        std::function<void(Card&)> change;
        bool c_short = false;  // the job reused C's units, so C's data are not whole
    };
    const Case cases[] = {
        {"nothing changed: a sound table rebuilds to the same chains", [](Card&) {}},
        {"an install took the free head", [](Card& k) { create(k.t, "Y", "NEW", 4); }},
        {"a delete put a split file's units in front of the free chain",
         [](Card& k) { EXPECT_EQ(KDX6_Delete_Node_By_ID(k.t, k.b), Deleted::ok); }},
        {"two deletes: one file's last link names the other's first unit",
         [](Card& k) {
             EXPECT_EQ(KDX6_Delete_Node_By_ID(k.t, k.a), Deleted::ok);
             EXPECT_EQ(KDX6_Delete_Node_By_ID(k.t, k.c), Deleted::ok);
         }},
        {"a replace by a larger file reused the old units and took more",
         [](Card& k) {
             KDX6_FILE_OP op;
             op.UnitCount = 5;
             op.FileName = "C";
             op.ExistingID = static_cast<std::int32_t>(k.c);
             EXPECT_TRUE(KDX6_Replace_file_byID(k.t, op)) << k.t.fault;
         }},
        {"a replace by a smaller file ended the old chain early",
         [](Card& k) {
             KDX6_FILE_OP op;
             op.UnitCount = 1;
             op.FileName = "C";
             op.ExistingID = static_cast<std::int32_t>(k.c);
             EXPECT_TRUE(KDX6_Replace_file_byID(k.t, op)) << k.t.fault;
         },
         true},
        {"a delete and an install into the freed units",
         [](Card& k) {
             EXPECT_EQ(KDX6_Delete_Node_By_ID(k.t, k.c), Deleted::ok);
             create(k.t, "Y", "NEW", 2);
         },
         true},
        {"the card ran full",
         [](Card& k) {
             create(k.t, "", "ALL", static_cast<std::uint16_t>(k.t.root().FreeUnitCount));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Card k;
        const Tables before = k.t;
        c.change(k);
        refresh_check_word(k.t);
        Tables cut = k.t;
        cut.Dir = before.Dir;
        const std::vector<std::uint32_t> short_ids = expect_rebuilds_to(cut, before);
        EXPECT_EQ(short_ids,
                  c.c_short ? std::vector<std::uint32_t>{k.c} : std::vector<std::uint32_t>{});
    }
}

TEST(UatRebuild, RandomJobsCutBetweenTheTwoTablesRebuildToTheOldFiles) {
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        Tables t = test::formatted(120);
        const std::uint32_t data_units = t.root().FreeUnitCount;
        test::Model model = test::formatted_model();
        test::RandomRequests requests(seed);
        for (int job = 0; job < 60; ++job) {
            const Tables before = t;
            for (int i = 0; i < 3; ++i) requests.step(t, model, data_units);
            ASSERT_TRUE(t.fault.empty()) << t.fault;
            Tables cut = t;
            cut.Dir = before.Dir;
            SCOPED_TRACE(job);
            expect_rebuilds_to(cut, before);
            if (HasFailure()) return;
        }
    }
}

// Each breaks the directory's chains or counts: the rebuild refuses rather than guess.
TEST(UatRebuild, ChainsThatCannotBeTheFilesAreRefused) {
    struct Case {
        const char* why;
        RebuildRefusal refusal;
        std::function<void(Card&)> spoil;
    };
    const auto first = [](const Card& k, std::uint32_t id) { return k.t.Dir[id].FirstUnit; };
    const Case cases[] = {
        {"a link past the card", RebuildRefusal::leaves_card,
         [&](Card& k) { k.t.UnitAllocTable[first(k, k.a)] = 1000; }},
        {"an erased table unit", RebuildRefusal::leaves_card,
         [&](Card& k) { k.t.UnitAllocTable[first(k, k.a)] = kNoUnit; }},
        {"a first unit past the card", RebuildRefusal::leaves_card,
         [](Card& k) { k.t.Dir[k.a].FirstUnit = 64; }},
        {"a chain into the directory's units", RebuildRefusal::crosses_tables,
         [&](Card& k) { k.t.UnitAllocTable[first(k, k.a)] = 2; }},
        {"a chain into the allocation table's unit", RebuildRefusal::crosses_tables,
         [&](Card& k) { k.t.UnitAllocTable[first(k, k.a)] = 63; }},
        {"a chain that loops", RebuildRefusal::loops,
         [&](Card& k) {
             const std::uint32_t u = first(k, k.a);
             k.t.UnitAllocTable[k.t.UnitAllocTable[u]] = u;
         }},
        {"a chain that runs into another file's", RebuildRefusal::shares_unit,
         [&](Card& k) { k.t.UnitAllocTable[first(k, k.a)] = first(k, k.c); }},
        {"two files that start on one unit", RebuildRefusal::shares_unit,
         [&](Card& k) { k.t.Dir[k.c].FirstUnit = first(k, k.b); }},
        {"a file of no units that names one", RebuildRefusal::length,
         [](Card& k) { k.t.Dir[k.a].UnitCount = 0; }},
        {"a file of units that names none", RebuildRefusal::length,
         [](Card& k) { k.t.Dir[k.a].FirstUnit = 0; }},
        {"a file longer than its chain on a full card", RebuildRefusal::free_space,
         [](Card& k) {
             create(k.t, "", "ALL", static_cast<std::uint16_t>(k.t.root().FreeUnitCount));
             ++k.t.Dir[k.a].UnitCount;
         }},
        {"a free head inside a file", RebuildRefusal::free_space,
         [&](Card& k) { k.t.root().FreeUnitHead = first(k, k.b); }},
        {"a free count its files do not leave", RebuildRefusal::free_space,
         [](Card& k) { --k.t.root().FreeUnitCount; }},
        {"no free head while units are free", RebuildRefusal::free_space,
         [](Card& k) { k.t.root().FreeUnitHead = 0; }},
        {"a sibling loop", RebuildRefusal::tree, [](Card& k) { k.t.Dir[k.b].NextID = 1; }},
        {"a node in use outside the tree", RebuildRefusal::tree,
         [](Card& k) { k.t.Dir[500].Attr = kFile; }},
        {"nothing read", RebuildRefusal::no_tables, [](Card& k) { k.t.Dir.clear(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Card k;
        c.spoil(k);
        const UatRebuild r = rebuild_uat(k.t);
        EXPECT_EQ(r.refusal, c.refusal) << r.why;
        EXPECT_TRUE(r.entries.empty());
        EXPECT_FALSE(r.why.empty());
        EXPECT_FALSE(rebuild_repairs(k.t));
    }
}

TEST(UatRebuild, OnlyATableThatDisagreesIsRepairedAndOnlyItsChangedUnitsAreWritten) {
    Card sound;
    EXPECT_FALSE(rebuild_repairs(sound.t)) << "a sound card keeps its table, free order and all";

    Tables t = test::formatted(40000);  // three allocation-table units
    ASSERT_EQ(t.T(), 3u);
    const Tables before = t;
    create(t, "", "NEW", 2);
    refresh_check_word(t);
    t.Dir = before.Dir;
    ASSERT_TRUE(rebuild_repairs(t));
    const UatRebuild r = rebuild_uat(t);
    ASSERT_TRUE(r.ok()) << r.why;
    std::fill(t.UAT_Dirty.begin(), t.UAT_Dirty.end(), 0);
    EXPECT_EQ(adopt_uat(t, r.entries), 2u) << "the links in unit 0 and the check word in unit 2";
    EXPECT_EQ(t.UAT_Dirty, (std::vector<std::uint8_t>{1, 0, 1}));
    EXPECT_EQ(t.UnitAllocTable, before.UnitAllocTable) << "the format's free chain, in order";
    EXPECT_EQ(adopt_uat(t, r.entries), 0u);
}

}  // namespace
}  // namespace kadexa::fs6
