// The tree walk and the table check on sound and on broken tables.
#include "core/fs6/table_check.h"

#include <gtest/gtest.h>

#include "core/fs6/nodes.h"
#include "core/fs6/tree_walk.h"
#include "fs6/fs6_fixture.h"

namespace kadexa::fs6 {
namespace {

// Runs the table check, the free-unit count, the shared-unit texts and the tree walk on tables
// that are sound or spoiled in one place. The fixture builds a sound card with two files in a
// nested folder, and the tests spoil a copy or, in the last one, the fixture's own tables. Links
// are changed by following the chains from the files' entries, so the tests do not depend on where
// the files were placed.
bool has(const TableCheck& c, FindingKind k) {
    for (const Finding& f : c.findings)
        if (f.kind == k) return true;
    return false;
}

class Fs6Check : public ::testing::Test {
protected:
    // ids[0] is F and ids[1] is G, with 3 units each; the order matters to the cases that spoil
    // one or join both. The folders A and B come into being with the files.
    void SetUp() override {
        for (const char* name : {"F", "G"}) {
            KDX6_FILE_OP op;
            op.DirPath = "A\\B";
            op.FileName = name;
            op.UnitCount = 3;
            ids.push_back(KDX6_Create_file(t, op, 2).id);
        }
    }
    Tables t = test::formatted();
    std::vector<std::uint32_t> ids;
};

TEST_F(Fs6Check, ASoundTableHasNoFindingsAndWalksDepthFirst) {
    const TableCheck c = check_tables(t);
    // The streamed text is evaluated only on failure, when there is a finding for front() to
    // return.
    EXPECT_TRUE(c.sound()) << c.findings.front().text;
    EXPECT_EQ(c.free.count, t.root().FreeUnitCount);
    EXPECT_EQ(c.files, 3u) << "SYSTEM and the two files";
    const TreeWalk w = walk_tree(t);
    // Five nodes are SYSTEM, A, B, F and G; F comes fourth, at depth 3 below A and B.
    ASSERT_EQ(w.nodes.size(), 5u);
    EXPECT_EQ(node_name(t.Dir[w.nodes[1].id]), "A");
    EXPECT_EQ(node_name(t.Dir[w.nodes[2].id]), "B");
    EXPECT_EQ(w.nodes[3].path, "A\\B");
    EXPECT_EQ(w.nodes[3].depth, 3u);
}

TEST_F(Fs6Check, FreeChainsOfOneUnitAndNoneCount) {
    Tables one = test::formatted();
    one.root().FreeUnitHead = 10;
    // A link of 0 ends a chain, so the head alone counts as 1; a head of 0 means no free units.
    one.UnitAllocTable[10] = 0;
    EXPECT_EQ(count_free_units(one).count, 1u);
    one.root().FreeUnitHead = 0;
    EXPECT_EQ(count_free_units(one).count, 0u);
    one.root().FreeUnitHead = 10;
    one.UnitAllocTable[10] = 10;
    EXPECT_TRUE(count_free_units(one).overflow) << "a loop stops past the card's units";
    one.UnitAllocTable[10] = 0xFFFFFFFF;
    EXPECT_TRUE(count_free_units(one).broken) << "never indexed past the table";
}

TEST_F(Fs6Check, EachBreakageIsFoundAndNamed) {
    struct Case {
        void (*spoil)(Tables&, const std::vector<std::uint32_t>&);
        FindingKind want;
        const char* why;
    };
    const Case cases[] = {
        {[](Tables& x, const auto& id) { x.Dir[id[0]].UnitCount = 4; }, FindingKind::chain_length,
         "a chain shorter than its count"},
        {[](Tables& x, const auto& id) {
             // u is F's second unit, so the link changed next belongs to its third and last, which
             // then leads on into G.
             const std::uint32_t u = x.UnitAllocTable[x.Dir[id[0]].FirstUnit];
             x.UnitAllocTable[x.UnitAllocTable[u]] = x.Dir[id[1]].FirstUnit;
         },
         FindingKind::shared_unit, "two files sharing units"},
        {[](Tables& x, const auto& id) {
             x.UnitAllocTable[x.UnitAllocTable[x.Dir[id[0]].FirstUnit]] = x.Dir[id[0]].FirstUnit;
         },
         FindingKind::cycle, "a file chain looping"},
        {[](Tables& x, const auto& id) { x.UnitAllocTable[x.Dir[id[0]].FirstUnit] = 70000; },
         FindingKind::link, "a unit link past the card"},
        {[](Tables& x, const auto& id) { x.Dir[id[1]].NextID = static_cast<std::uint16_t>(id[0]); },
         FindingKind::tree, "a sibling cycle"},
        {[](Tables& x, const auto& id) { x.Dir[id[0]].NextID = 5000; }, FindingKind::tree,
         "a sibling link past M"},
        {[](Tables& x, const auto&) { x.root().FreeUnitCount -= 1; }, FindingKind::free_count,
         "a free count that disagrees"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Each case spoils its own copy, so one breakage cannot hide or cause the finding of
        // another.
        Tables tt = t;
        c.spoil(tt, ids);
        const TableCheck check = check_tables(tt);
        EXPECT_TRUE(has(check, c.want));
    }
}

// The catalogue's overlap on generation VI: a unit in two chains, never a chain that jumps
// over another file's units.
TEST_F(Fs6Check, OnlyAUnitInTwoChainsIsAnOverlap) {
    EXPECT_TRUE(shared_unit_texts(t).empty());
    Tables jumped = t;
    // F's chain leaves its run for the free space past G: F now spans G's units.
    const std::uint32_t f_first = jumped.Dir[ids[0]].FirstUnit;
    // The old links are all read before any is written. With F at 10, 11, 12, G at 13, 14, 15 and
    // the free chain at 16, 17 and on, f_last is 12, free_head 16 and after 17.
    const std::uint32_t f_last = jumped.UnitAllocTable[jumped.UnitAllocTable[f_first]];
    const std::uint32_t free_head = jumped.root().FreeUnitHead;
    const std::uint32_t after = jumped.UnitAllocTable[free_head];
    jumped.UnitAllocTable[jumped.UnitAllocTable[f_first]] = free_head;
    // F becomes 10, 11, 16 and ends there; without the 0 it would run on into the free chain.
    jumped.UnitAllocTable[free_head] = 0;
    jumped.UnitAllocTable[f_last] = after;
    // The free chain now starts 12, 17, so it has given one unit and gained one, and the root's
    // free count still holds.
    jumped.root().FreeUnitHead = f_last;
    ASSERT_TRUE(check_tables(jumped).sound()) << check_tables(jumped).findings.front().text;
    EXPECT_TRUE(shared_unit_texts(jumped).empty());

    Tables shared = t;
    // F's second unit now links to G's first, so F's three counted units end on a unit G also
    // owns, which gives one text.
    shared.UnitAllocTable[shared.UnitAllocTable[shared.Dir[ids[0]].FirstUnit]] =
        shared.Dir[ids[1]].FirstUnit;
    const std::vector<std::string> texts = shared_unit_texts(shared);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts.front().find("unit " + std::to_string(shared.Dir[ids[1]].FirstUnit)),
              std::string::npos)
        << texts.front();
}

TEST_F(Fs6Check, ADirectoryLoopEndsTheWalk) {
    const std::uint32_t a = KDX6_find_FileDirectory(t, 0, "A", kDirectory);
    const std::uint32_t b = KDX6_find_FileDirectory(t, a, "B", kDirectory);
    // F and G drop out of the tree here, and a walk without a guard would go from A to B and back
    // for ever.
    t.Dir[b].FirstChild = static_cast<std::uint16_t>(a);  // B holds A again
    const TreeWalk w = walk_tree(t);
    EXPECT_FALSE(w.faults.empty());
    EXPECT_LE(w.nodes.size(), t.M());
}

}  // namespace
}  // namespace kadexa::fs6
