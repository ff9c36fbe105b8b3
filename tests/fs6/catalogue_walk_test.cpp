// The tree as the card's catalogue: which files are listed and how, and a damaged table
// walked to its end without a hang.
#include "core/fs6/catalogue_walk.h"

#include <gtest/gtest.h>

#include "core/fs6/nodes.h"
#include "fs6/fs6_fixture.h"

namespace kadexa::fs6 {
namespace {

// Creates a file and returns its node number, which the tests use as an index into t.Dir to damage
// or inspect the entry. The folders in dir need not exist beforehand. A failed creation is
// recorded but does not stop the test.
std::uint32_t add(Tables& t, std::string dir, std::string name, std::uint16_t units,
                  bool hidden = false) {
    KDX6_FILE_OP op;
    op.DirPath = std::move(dir);
    op.FileName = std::move(name);
    op.UnitCount = units;
    op.Hidden = hidden ? 1 : 0;
    const CreateOutcome out = KDX6_Create_file(t, op, 2);
    EXPECT_TRUE(out);
    return out.id;
}

// Keeps the order of the listing, so comparing the result checks the order of the walk as well as
// its content.
std::vector<std::string> names(const CatalogueListing& l) {
    std::vector<std::string> out;
    for (const KDX_FatData& e : l.entries) out.push_back(catalogue::fat_text(e.Name));
    return out;
}

std::string info_path(const KDX_FatData& e) {
    // The path starts at the second byte of Info and runs to its terminating zero.
    return reinterpret_cast<const char*>(e.Info.data()) + 1;
}

TEST(Fs6CatalogueWalk, HiddenFilesAreListedInEditionTwoOnlyWhenTheyBeginWithS) {
    Tables t = test::formatted();
    add(t, "", "SECRET", 1, true);
    add(t, "", "HIDDEN", 1, true);
    add(t, "A", "PLAIN", 1);
    struct Case {
        bool edition_two;
        std::vector<std::string> want;
        const char* why;
    };
    // SYSTEM comes from formatting, not from add. In edition 2 HIDDEN drops out, being hidden
    // without a leading S, while PLAIN stays because the rule applies to hidden files only.
    const Case cases[] = {
        {true, {"SYSTEM", "SECRET", "PLAIN"}, "edition 2: the hidden SYSTEM and SECRET only"},
        {false, {"SYSTEM", "SECRET", "HIDDEN", "PLAIN"}, "other editions list every file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const CatalogueListing l = catalogue_walk(t, c.edition_two);
        EXPECT_EQ(names(l), c.want);
        EXPECT_EQ(l.tree_errors, 0u);
        EXPECT_TRUE(l.links.empty());
    }
}

TEST(Fs6CatalogueWalk, EntriesCarryTheirLinesPathNodeAndThePrintScreenFlag) {
    Tables t = test::formatted();
    const std::uint32_t shot = add(t, "Scan\\printSCREEN", "shot.raw4", 3);
    // The line breaks in the file name divide it into the Name, Version and VersionExt checked
    // below.
    const std::uint32_t bmw = add(t, "Europe\\Germany", "BMW\nV2.1\nE90", 2);
    const CatalogueListing l = catalogue_walk(t, false);
    // Entry 0 is SYSTEM, so the two added files are at 1 and 2; the assertion also guards those
    // indexes.
    ASSERT_EQ(l.entries.size(), 3u);
    const KDX_FatData& s = l.entries[1];
    EXPECT_EQ(s.NodeId, static_cast<std::int32_t>(shot));
    EXPECT_EQ(s.PrintFlag, 1) << "the folder names PrintScreen in any letter case";
    EXPECT_EQ(info_path(s), "Scan\\printSCREEN");
    EXPECT_EQ(s.Sectors, 3u);
    const KDX_FatData& b = l.entries[2];
    EXPECT_EQ(b.NodeId, static_cast<std::int32_t>(bmw));
    EXPECT_EQ(b.PrintFlag, 0);
    EXPECT_EQ(catalogue::fat_text(b.Name), "BMW");
    EXPECT_EQ(catalogue::fat_text(b.Version), "V2.1");
    EXPECT_EQ(catalogue::fat_text(b.VersionExt), "E90");
    EXPECT_EQ(b.Start, t.Dir[bmw].FirstUnit);
    EXPECT_EQ(b.Kind, 2);
}

TEST(Fs6CatalogueWalk, ADamagedTableIsWalkedToAnEndAndReported) {
    struct Case {
        // Damage is done straight in the tables after normal creation, since KDX6_Create_file
        // would not build such links. The lambdas capture nothing, which lets them convert to
        // plain function pointers.
        void (*damage)(Tables&, std::uint32_t a, std::uint32_t b);
        LinkFault fault;
        const char* why;
    };
    const Case cases[] = {
        {[](Tables& t, std::uint32_t a, std::uint32_t b) {
             // B follows A among the siblings, so the link back makes A, B, A and so on.
             t.Dir[b].NextID = static_cast<std::uint16_t>(a);
         },
         LinkFault::Cycle, "a sibling cycle, which the recursive walk followed for ever"},
        {[](Tables& t, std::uint32_t, std::uint32_t b) { t.Dir[b].NextID = 0xFFFF; },
         LinkFault::PastTable, "a sibling link past the table"},
        {[](Tables& t, std::uint32_t a, std::uint32_t) {
             // A must become a directory first, or its child link would not be followed.
             t.Dir[a].Attr = kDirectory;
             t.Dir[a].FirstChild = static_cast<std::uint16_t>(a);
         },
         LinkFault::Cycle, "a directory that is its own first child"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Tables t = test::formatted();
        const std::uint32_t a = add(t, "", "A", 1);
        const std::uint32_t b = add(t, "", "B", 1);
        c.damage(t, a, b);
        const CatalogueListing l = catalogue_walk(t, false);
        // Must stop the test when it fails, because front() needs at least one element.
        ASSERT_FALSE(l.links.empty());
        EXPECT_EQ(l.links.front().fault, c.fault);
        EXPECT_GE(l.tree_errors, 2u) << "the rebuild says FAT bad";
        // SYSTEM, A and B are the only files, so a fourth entry would mean that a node was listed
        // twice. Fewer are allowed: in the last case A is no longer a file.
        EXPECT_LE(l.entries.size(), 3u);
    }
}

TEST(Fs6CatalogueWalk, TwoEntriesThatAreNeitherFileNorDirectoryStopTheWalk) {
    Tables t = test::formatted();
    const std::uint32_t a = add(t, "", "A", 1);
    // A's sibling link leads onto the free-entry list, whose entries link on.
    t.Dir[a].NextID = t.root().FreeNodeHead;
    const CatalogueListing l = catalogue_walk(t, false);
    EXPECT_EQ(names(l), (std::vector<std::string>{"SYSTEM", "A"}));
    // The free list has further entries, but the walk gives up at the second bad one, so the count
    // is exactly 2.
    EXPECT_EQ(l.tree_errors, 2u);
}

TEST(Fs6CatalogueWalk, ChainsShorterLongerSharedOrPastTheCardAreFoundAndNeverFollowedOut) {
    struct Case {
        void (*damage)(Tables&, std::uint32_t a, std::uint32_t b);
        ChainFault fault;
        bool duplicate;
        const char* why;
    };
    // A owns two units and B one. Each change is made so that a single chain is reported, with the
    // fault or the duplicate flag named beside it.
    const Case cases[] = {
        {[](Tables& t, std::uint32_t a, std::uint32_t) { t.Dir[a].UnitCount = 3; },
         ChainFault::Length, false, "the chain ends before the count"},
        {[](Tables& t, std::uint32_t a, std::uint32_t) {
             // Replaces the link of A's second unit, which should have ended the chain. This
             // relies on the two units being adjacent in a freshly formatted table.
             t.UnitAllocTable[t.Dir[a].FirstUnit + 1] = t.D();
         },
         ChainFault::Length, false, "the chain goes on after the count"},
        {[](Tables& t, std::uint32_t a, std::uint32_t b) {
             t.Dir[b].FirstUnit = t.Dir[a].FirstUnit;
             // The count is set to match A's chain of two, so the length agrees and only the
             // sharing is reported.
             t.Dir[b].UnitCount = 2;
         },
         ChainFault::None, true, "two nodes share their units"},
        {[](Tables& t, std::uint32_t a, std::uint32_t) {
             // The link must be compared with the table size before it is used as an index. The
             // result is PastTable, not Length, although the chain also breaks off early.
             t.UnitAllocTable[t.Dir[a].FirstUnit] = 0x7FFFFFFF;
         },
         ChainFault::PastTable, false, "a link past the card"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Tables t = test::formatted();
        const std::uint32_t a = add(t, "", "A", 2);
        const std::uint32_t b = add(t, "", "B", 1);
        c.damage(t, a, b);
        const CatalogueListing l = catalogue_walk(t, false);
        // Sound chains are not reported, so the list holds the damaged one alone.
        ASSERT_EQ(l.chains.size(), 1u);
        EXPECT_EQ(l.chains[0].check.fault, c.fault);
        EXPECT_EQ(l.chains[0].check.duplicate, c.duplicate);
        EXPECT_EQ(names(l).size(), 3u) << "the damaged entry is still listed";
    }
}

TEST(Fs6CatalogueWalk, DirtyUnitsCountOnlyFilesStillToBeProgrammed) {
    Tables t = test::formatted();
    add(t, "A\\B", "X", 3);
    const std::uint32_t y = add(t, "", "Y", 2);
    // 3 units of X, found two folders down, plus 2 of Y. SYSTEM adds nothing.
    EXPECT_EQ(dirty_units(t, 0), 5u);
    t.Dir[y].DataDirty = 0;
    EXPECT_EQ(dirty_units(t, 0), 3u);
    // Y is already clean, so the total stays at X's 3 units; the point is that the call returns
    // although Y is its own sibling.
    t.Dir[y].NextID = static_cast<std::uint16_t>(y);  // a loop is counted once
    EXPECT_EQ(dirty_units(t, 0), 3u);
}

}  // namespace
}  // namespace kadexa::fs6
