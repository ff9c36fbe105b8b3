// Node operations over formatted in-memory tables.
#include "core/fs6/nodes.h"

#include <gtest/gtest.h>

#include "fs6/fs6_fixture.h"

namespace kadexa::fs6 {
namespace {

// Runs creates, deletes and lookups of nodes on formatted tables in memory, with no card behind
// them. A create finds or makes the directories of its path, then takes an entry from the
// free-entry list and units from the head of the free chain; a delete hands both back and removes
// parents it leaves empty. The counts in the root are stored apart from the chains, so the tests
// check one against the other. Damaged links must be refused with t.fault filled in.
KDX6_FILE_OP file_op(std::string path, std::string name, std::uint16_t units,
                     std::uint32_t version = 1, std::uint8_t policy = 0) {
    KDX6_FILE_OP op;
    op.DirPath = std::move(path);
    op.FileName = std::move(name);
    op.UnitCount = units;
    op.VersionNo = version;
    op.ExistPolicy = policy;
    return op;
}

// Follows the links from head until link 0, which ends a chain. The count is capped, so a looping
// chain gives N + 1 instead of hanging. Links are used as indexes, so they must stay inside the
// table.
std::uint32_t chain_length(const Tables& t, std::uint32_t head) {
    std::uint32_t n = 0;
    for (std::uint32_t u = head; u != 0 && n <= t.N; u = t.UnitAllocTable[u]) ++n;
    return n;
}

class Fs6Nodes : public ::testing::Test {
protected:
    Tables t = test::formatted();
    // Must stay declared after t, because it is initialised from it.
    const std::uint32_t free0 = t.root().FreeUnitCount;
};

TEST_F(Fs6Nodes, CreatingABMakesBothDirectoriesAndTheFile) {
    KDX6_FILE_OP op = file_op("A\\B", "F", 3);
    const CreateOutcome out = KDX6_Create_file(t, op, 2);
    ASSERT_TRUE(out);
    EXPECT_EQ(out.action, FileAction::created);
    const std::uint32_t a = KDX6_find_FileDirectory(t, 0, "A", kDirectory);
    // 0 is the root's own ID, so a lookup can use it to mean not found.
    ASSERT_NE(a, 0u);
    const std::uint32_t b = KDX6_find_FileDirectory(t, a, "B", kDirectory);
    ASSERT_NE(b, 0u);
    EXPECT_EQ(KDX6_find_FileDirectory(t, b, "F", kFile), out.id);
    EXPECT_EQ(KDX6_find_FileDirectory(t, b, "F", kDirectory), 0u) << "kinds are told apart";
    EXPECT_EQ(t.Dir[a].ChildCount, 1);
    EXPECT_EQ(t.Dir[b].ChildCount, 1);
    // The root and SYSTEM are there after a format; A, B and F make five.
    EXPECT_EQ(t.root().UsedNodes, 5);
    EXPECT_EQ(t.root().FreeUnitCount, free0 - 3);
    EXPECT_EQ(chain_length(t, t.Dir[out.id].FirstUnit), 3u);
    EXPECT_EQ(chain_length(t, t.root().FreeUnitHead), free0 - 3);
    EXPECT_EQ(t.Dir[out.id].ParentID, b);
    EXPECT_EQ(op.ParentID, b);
    EXPECT_TRUE(t.fault.empty());
}

// Each row creates X\F with 2 units at version 5, then asks for the same name with 3 units under
// its own policy, version and edition. Policy 3 compares versions: 6 replaces 5, while 5 and 4
// leave the file.
TEST_F(Fs6Nodes, PoliciesDecideWhatAnExistingFileBecomes) {
    struct Case {
        std::uint8_t policy;
        std::uint32_t version;
        int edition;
        bool ok;
        FileAction action;
        const char* why;
    };
    constexpr Case cases[] = {
        {0, 9, 2, true, FileAction::left, "policy 0 leaves the file and succeeds"},
        {1, 1, 2, true, FileAction::created, "policy 1 adds a second file of the name"},
        {2, 1, 2, true, FileAction::replaced, "policy 2 replaces"},
        {3, 5, 2, true, FileAction::left, "policy 3, equal version: left"},
        {3, 4, 2, true, FileAction::left, "policy 3, lower version: left"},
        {3, 6, 2, true, FileAction::replaced, "policy 3, higher version: replaced"},
        {0, 1, 0, true, FileAction::created, "edition 0 always adds"},
        {4, 9, 2, false, FileAction::none, "a policy above 3 fails"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Tables tt = test::formatted();
        KDX6_FILE_OP first = file_op("X", "F", 2, 5);
        const CreateOutcome made = KDX6_Create_file(tt, first, 2);
        ASSERT_TRUE(made);
        const std::uint32_t old_first = tt.Dir[made.id].FirstUnit;
        const std::uint16_t used = tt.root().UsedNodes;
        KDX6_FILE_OP again = file_op("X", "F", 3, c.version, c.policy);
        const CreateOutcome out = KDX6_Create_file(tt, again, c.edition);
        EXPECT_EQ(out.ok, c.ok);
        EXPECT_EQ(out.action, c.action);
        const std::uint32_t x = tt.Dir[made.id].UnitCount;
        if (c.action == FileAction::left || !c.ok) {
            EXPECT_EQ(x, 2u);
            EXPECT_EQ(tt.Dir[made.id].FirstUnit, old_first);
            EXPECT_EQ(tt.root().UsedNodes, used);
        }
        if (c.action == FileAction::replaced) {
            EXPECT_EQ(out.id, made.id) << "the node keeps its ID";
            EXPECT_EQ(x, 3u);
            EXPECT_EQ(tt.Dir[made.id].FirstUnit, old_first)
                << "its old units went back to the head of the free chain first";
            // free0 comes from the fixture's tables, formatted the same way. The 2 old units are
            // returned before 3 are taken, so the cost is 3 and not 5.
            EXPECT_EQ(tt.root().FreeUnitCount, free0 - 3);
            EXPECT_EQ(tt.Dir[made.id].VersionNo, c.version);
        }
        if (c.action == FileAction::created) {
            EXPECT_EQ(tt.root().UsedNodes, used + 1);
        }
        // Holds for the refused row too: the stored count must equal the real chain.
        EXPECT_EQ(chain_length(tt, tt.root().FreeUnitHead), tt.root().FreeUnitCount);
    }
}

// New files go to the end of the sibling list, giving A, B, C. Replacing B must reuse its entry in
// place, because a delete and a new add would put it behind C.
TEST_F(Fs6Nodes, ReplacedFileKeepsItsPlaceAmongSiblings) {
    KDX6_FILE_OP a = file_op("D", "A", 1), b = file_op("D", "B", 1), c = file_op("D", "C", 1);
    const auto ia = KDX6_Create_file(t, a, 2).id, ib = KDX6_Create_file(t, b, 2).id,
               ic = KDX6_Create_file(t, c, 2).id;
    KDX6_FILE_OP again = file_op("D", "B", 4, 2, 2);
    ASSERT_TRUE(KDX6_Create_file(t, again, 2));
    EXPECT_EQ(t.Dir[ia].NextID, ib);
    EXPECT_EQ(t.Dir[ib].PrevID, ia);
    EXPECT_EQ(t.Dir[ib].NextID, ic);
    EXPECT_EQ(t.Dir[ib].UnitCount, 4);
}

// F is the first child, so its delete must move FirstChild to G and clear G's PrevID. Deleting G
// then empties B, and removing B empties A, so the removal climbs until it meets the root.
TEST_F(Fs6Nodes, DeletingTheLastFileRemovesItsEmptyParents) {
    KDX6_FILE_OP one = file_op("A\\B", "F", 2), two = file_op("A\\B", "G", 1);
    const auto f = KDX6_Create_file(t, one, 2).id;
    const auto g = KDX6_Create_file(t, two, 2).id;
    const auto a = KDX6_find_FileDirectory(t, 0, "A", kDirectory);
    const auto b = KDX6_find_FileDirectory(t, a, "B", kDirectory);
    EXPECT_EQ(KDX6_Delete_Node_By_ID(t, f), Deleted::ok);
    EXPECT_EQ(kind_of(t.Dir[b]), kDirectory) << "B still holds G";
    EXPECT_EQ(t.Dir[b].ChildCount, 1);
    EXPECT_EQ(t.Dir[b].FirstChild, g);
    EXPECT_EQ(t.Dir[g].PrevID, 0);
    EXPECT_EQ(KDX6_Delete_Node_By_Name(t, "A\\B", "G"), Deleted::ok);
    EXPECT_EQ(kind_of(t.Dir[b]), kFree);
    EXPECT_EQ(kind_of(t.Dir[a]), kFree);
    EXPECT_EQ(t.root().UsedNodes, 2);
    EXPECT_EQ(t.root().ChildCount, 1) << "only SYSTEM is left";
    EXPECT_EQ(t.root().FreeUnitCount, free0);
    EXPECT_EQ(chain_length(t, t.root().FreeUnitHead), free0);
    EXPECT_EQ(t.root().FreeNodeHead, a) << "freed entries are pushed at the front";
}

// 900 lies inside the table but is unused, while 5000 lies past its end, so the two get different
// answers.
TEST_F(Fs6Nodes, RefusedDeletesSayWhy) {
    KDX6_FILE_OP op = file_op("A", "F", 1);
    ASSERT_TRUE(KDX6_Create_file(t, op, 2));
    const auto a = KDX6_find_FileDirectory(t, 0, "A", kDirectory);
    EXPECT_EQ(KDX6_Delete_Node_By_ID(t, 0), Deleted::root_node);
    EXPECT_EQ(KDX6_Delete_Node_By_ID(t, 900), Deleted::free_node);
    EXPECT_EQ(KDX6_Delete_Node_By_ID(t, a), Deleted::dir_not_empty);
    EXPECT_EQ(KDX6_Delete_Node_By_ID(t, 5000), Deleted::not_found);
    // SYSTEM is there after a format, yet a delete by name reports it as not found.
    EXPECT_EQ(KDX6_Delete_Node_By_Name(t, "", "SYSTEM"), Deleted::not_found);
    EXPECT_EQ(KDX6_Delete_Node_By_Name(t, "Z", "F"), Deleted::not_found);
    EXPECT_EQ(delete_refusal_text(Deleted::free_node, 900),
              "it is free unused node, cant be deleted!!!900");
    EXPECT_EQ(delete_refusal_text(Deleted::dir_not_empty, a), "del error, Dir not empty!!!");
}

TEST_F(Fs6Nodes, NoRoomChangesNothing) {
    // One unit more than is free; the cast keeps the value only while free0 is below 65535. The
    // failed create must not leave an empty A behind.
    KDX6_FILE_OP big = file_op("A", "F", static_cast<std::uint16_t>(free0 + 1));
    EXPECT_FALSE(KDX6_Create_file(t, big, 2));
    EXPECT_EQ(KDX6_find_FileDirectory(t, 0, "A", kDirectory), 0u);
    KDX6_FILE_OP all = file_op("", "F", static_cast<std::uint16_t>(free0));
    ASSERT_TRUE(KDX6_Create_file(t, all, 2));
    EXPECT_EQ(t.root().FreeUnitHead, 0u);
    EXPECT_EQ(t.root().FreeUnitCount, 0u);
    KDX6_FILE_OP dir_only;
    dir_only.FileName = "E";
    dir_only.NodeKind = kDirectory;
    EXPECT_NE(KDX6_NewAdd_Node(t, dir_only), 0u) << "a directory needs no units";
}

// The free chain starts at unit D, the first after the directory. Asking for 3 units takes the
// create past the first link, and adding to the root takes it past entry 1, so it meets each kind
// of damage.
TEST_F(Fs6Nodes, BrokenLinksFailWithoutChangingAnything) {
    struct Case {
        void (*spoil)(Tables&);
        const char* why;
    };
    const Case cases[] = {
        {[](Tables& x) { x.UnitAllocTable[x.D()] = x.D(); }, "the free chain loops"},
        {[](Tables& x) { x.UnitAllocTable[x.D()] = 1; }, "a link into the directory units"},
        {[](Tables& x) { x.UnitAllocTable[x.D()] = 0; }, "free chain shorter than its count"},
        {[](Tables& x) { x.UnitAllocTable[x.D()] = 90000; }, "a link past the card"},
        {[](Tables& x) { x.root().FreeNodeHead = 1; }, "the free-entry list names a used node"},
        {[](Tables& x) { x.Dir[1].NextID = 1; }, "a sibling loop"},
        {[](Tables& x) { x.Dir[1].NextID = 2000; }, "a sibling past M"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Tables tt = test::formatted();
        c.spoil(tt);
        // Copied after the damage, so the comparison shows what the create did and not what the
        // row did.
        const Tables before = tt;
        KDX6_FILE_OP op = file_op("", "F", 3);
        EXPECT_FALSE(KDX6_Create_file(tt, op, 2));
        EXPECT_FALSE(tt.fault.empty());
        EXPECT_EQ(tt.UnitAllocTable, before.UnitAllocTable);
        EXPECT_EQ(tt.root().UsedNodes, before.root().UsedNodes);
        EXPECT_EQ(tt.root().FreeUnitHead, before.root().FreeUnitHead);
    }
}

TEST_F(Fs6Nodes, ABrokenFileChainIsNotReleased) {
    KDX6_FILE_OP op = file_op("A", "F", 3);
    const auto f = KDX6_Create_file(t, op, 2).id;
    // The chain first, second, third becomes first, second, first. The delete must notice the
    // repeat before it releases a unit, since the head of the free chain may not move.
    const std::uint32_t second = t.UnitAllocTable[t.Dir[f].FirstUnit];
    t.UnitAllocTable[second] = t.Dir[f].FirstUnit;  // the chain loops back
    const auto head = t.root().FreeUnitHead;
    EXPECT_EQ(KDX6_Delete_Node_By_ID(t, f), Deleted::corrupt);
    EXPECT_EQ(t.root().FreeUnitHead, head);
    EXPECT_EQ(kind_of(t.Dir[f]), kFile);
    EXPECT_NE(t.fault.find("twice"), std::string::npos) << t.fault;
}

}  // namespace
}  // namespace kadexa::fs6
