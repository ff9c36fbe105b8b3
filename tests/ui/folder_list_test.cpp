// The folder tree with "ROOT", the rows of a selected folder, new-row marks, keys, the space
// figures and the IN clean-up.
#include "core/ui/folder_list.h"

#include <gtest/gtest.h>

#include "core/ui/folder_tree.h"
#include "core/ui/in_cleanup.h"
#include "core/ui/show_items_build.h"
#include "core/ui/space_figures.h"
#include "support/card_image_builder.h"

namespace kadexa::ui {
namespace {

using test::fat_entry;

// Builds the items the way the OUT list does, so the row tests work on real builder output and an
// item's index follows the order of the slots.
std::vector<FAT_ShowItem> items_of(const std::vector<KDX_FatData>& slots) {
    return build_show_items_out(slots, "CP1252");
}

// SYSTEM under ROOT; Europe\BMW holds two items, Europe\VW one; US one.
const std::vector<KDX_FatData> kCard{
    fat_entry(2, "SYSTEM", 0, 8), fat_entry(2, "BMW", 8, 4, "Europe\\BMW"),
    fat_entry(2, "MINI", 12, 2, "Europe\\BMW"), fat_entry(2, "VW", 14, 3, "Europe\\VW"),
    fat_entry(2, "FORD", 17, 12, "US")};

TEST(FolderTree, RootAndTwoLevelFolders) {
    const auto items = items_of(kCard);
    const FolderTree t = build_folder_tree(items);
    std::vector<std::pair<int, std::string>> shown;
    // preorder() yields node indexes, parents before their children, so level and text together
    // describe the whole shape of the tree. SYSTEM has no folder and therefore adds no node.
    for (std::size_t n : t.preorder()) shown.emplace_back(t.nodes[n].level, t.nodes[n].text);
    const std::vector<std::pair<int, std::string>> expected{
        {0, "ROOT"}, {1, "Europe"}, {2, "BMW"}, {2, "VW"}, {1, "US"}};
    EXPECT_EQ(shown, expected);

    const std::vector<std::string> bmw{"Europe", "BMW"};
    const std::size_t node = t.find_deepest(bmw);
    EXPECT_EQ(t.path_of(node), bmw);
    // Europe exists but AUDI does not, so the search stops at Europe and does not look for A4.
    const std::vector<std::string> gone{"Europe", "AUDI", "A4"};
    EXPECT_EQ(t.path_of(t.find_deepest(gone)), std::vector<std::string>{"Europe"})
        << "a remembered folder that is gone leaves the deepest ancestor";
    // Node 0 is ROOT, which is also why the tests below pass 0 to list the top folder.
    EXPECT_EQ(t.find_deepest(std::vector<std::string>{"Asia"}), 0u) << "at worst ROOT";
}

TEST(FolderList, RowsOfTheSelectedFolder) {
    const auto items = items_of(kCard);
    const FolderTree t = build_folder_tree(items);
    const auto root = folder_rows(items, t, 0);
    // Folder rows come before item rows, although SYSTEM is the first slot. Europe adds up the
    // items of both its subfolders: 4 + 2 + 3 = 9 units in 3 files. A folder's key is its path
    // after a backslash, an item's key its index in hex.
    const std::vector<ListRow> expected_root{
        {"[Europe]", "3 files", "9Units", "\\Europe", true, false},
        {"[US]", "1 files", "12Units", "\\US", true, false},
        {"SYSTEM", "V1.00 ", "8Units", "0000", false, false},
    };
    EXPECT_EQ(root, expected_root);

    const auto bmw =
        folder_rows(items, t, t.find_deepest(std::vector<std::string>{"Europe", "BMW"}));
    // The keys are indexes into the whole item list, not positions in this folder, so BMW's first
    // row has key 0001.
    const std::vector<ListRow> expected_bmw{
        {"BMW", "V1.00 ", "4Units", "0001", false, false},
        {"MINI", "V1.00 ", "2Units", "0002", false, false},
    };
    EXPECT_EQ(bmw, expected_bmw);
}

TEST(FolderList, NewItemsSplitTheCountAndAreRed) {
    // Three items on the card and one new in Europe.
    auto slots = kCard;
    // The new entry becomes item 5, the one index set in is_new below. The marks run parallel to
    // the items, so a further item would need a further mark.
    slots.push_back(fat_entry(2, "AUDI", 29, 5, "Europe\\AUDI"));
    const auto items = items_of(slots);
    const FolderTree t = build_folder_tree(items);
    const bool is_new[] = {false, false, false, false, false, true};
    const auto root = folder_rows(items, t, 0, {.is_new = is_new, .split_new = true});
    ASSERT_GE(root.size(), 2u);
    // The split count shows the three old items first and the new one in brackets. One new item
    // anywhere below is enough to mark the folder row, while US stays unmarked.
    EXPECT_EQ(root[0].version, "3 files (+1)");
    EXPECT_TRUE(root[0].is_new);
    EXPECT_EQ(root[1].version, "1 files");
    EXPECT_FALSE(root[1].is_new);

    const auto europe = folder_rows(items, t, t.find_deepest(std::vector<std::string>{"Europe"}),
                                    {.is_new = is_new, .split_new = true});
    // The rows are BMW, VW and AUDI in the order the items brought them in. AUDI holds nothing but
    // the new item, so its old count is 0.
    ASSERT_EQ(europe.size(), 3u);
    EXPECT_EQ(europe[2].caption, "[AUDI]");
    EXPECT_EQ(europe[2].version, "0 files (+1)");
    EXPECT_TRUE(europe[2].is_new);
    EXPECT_FALSE(europe[0].is_new);

    const auto audi =
        folder_rows(items, t, t.find_deepest(std::vector<std::string>{"Europe", "AUDI"}),
                    {.is_new = is_new, .split_new = true});
    ASSERT_EQ(audi.size(), 1u);
    EXPECT_TRUE(audi[0].is_new) << "the new item row itself is red";

    // split_new changes the text only: 3 + 1 are shown as 4, and the row keeps its mark.
    const auto plain = folder_rows(items, t, 0, {.is_new = is_new, .split_new = false});
    EXPECT_EQ(plain[0].version, "4 files") << "without the split the count is plain";
    EXPECT_TRUE(plain[0].is_new);
}

TEST(FolderList, FourLevelsAndNoFolderRowsBelowThem) {
    const std::vector<KDX_FatData> slots{fat_entry(2, "DEEP", 0, 1, "A\\B\\C\\D\\E")};
    const auto items = items_of(slots);
    const FolderTree t = build_folder_tree(items);
    // The tree has four folder levels, so the fifth name is joined to the fourth and "D\\E" is a
    // single path element.
    const std::vector<std::string> path{"A", "B", "C", "D\\E"};
    const std::size_t leaf = t.find_deepest(path);
    EXPECT_EQ(t.nodes[leaf].level, 4);
    const auto rows = folder_rows(items, t, leaf);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].caption, "DEEP");
    const auto parent_rows = folder_rows(items, t, t.nodes[leaf].parent);
    ASSERT_EQ(parent_rows.size(), 1u);
    // The key is written with plain backslashes and does not show that D and E are one element.
    // parse_row_key has to join them again, or the key would not lead back to this node.
    EXPECT_EQ(parent_rows[0].key, "\\A\\B\\C\\D\\E");
    const auto key = parse_row_key(parent_rows[0].key);
    ASSERT_TRUE(key && key->folder);
    EXPECT_EQ(key->path, path) << "levels past the fourth read back joined";
}

TEST(FolderList, KeysAndUnits) {
    EXPECT_EQ(units_text(12), "12Units");
    EXPECT_EQ(units_text(0, "Unit"), "0Unit");
    EXPECT_EQ(item_key(0x2A), "002A");
    struct Case {
        const char* why;
        const char* key;
        bool ok, folder;
        std::size_t item;
        std::vector<std::string> path;
    };
    // The first character decides: a backslash starts a folder path, and otherwise exactly four
    // hex digits of either case are required. A lone backslash is ROOT with an empty path, which
    // is valid, unlike the empty key.
    const Case cases[] = {
        {"an item key", "00FF", true, false, 255, {}},
        {"lower-case hex", "00ff", true, false, 255, {}},
        {"a folder key", "\\Europe\\BMW", true, true, 0, {"Europe", "BMW"}},
        {"the root", "\\", true, true, 0, {}},
        {"three digits", "0FF", false, false, 0, {}},
        {"not hex", "00G0", false, false, 0, {}},
        {"empty", "", false, false, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const auto k = parse_row_key(c.key);
        ASSERT_EQ(k.has_value(), c.ok);
        // A refused key has no value to compare, so reading k further would be invalid.
        if (!k) continue;
        EXPECT_EQ(k->folder, c.folder);
        EXPECT_EQ(k->item, c.item);
        EXPECT_EQ(k->path, c.path);
    }
}

TEST(SpaceFigures, UsedFreeAndRequired) {
    auto slots = kCard;
    // BMW2 goes in right behind BMW with the same start 8 and length 4. The two form one item, so
    // the later items keep their indexes and FORD is still "0004" below.
    slots.insert(slots.begin() + 2, fat_entry(2, "BMW2", 8, 4, "Europe\\BMW"));  // shares data
    const auto items = items_of(slots);
    EXPECT_EQ(total_use_space(items), 8u + 4 + 2 + 3 + 12) << "a group counts once";
    EXPECT_EQ(free_space(64, total_use_space(items)), 64u - 29);
    // A plain unsigned 20 - 29 would wrap to a huge figure and let an install through, so the
    // result stops at 0.
    EXPECT_EQ(free_space(20, 29), 0u) << "a catalogue claiming more than the card never wraps";

    struct Case {
        const char* why;
        std::vector<std::string> keys;
        std::uint32_t space;
    };
    // Sums are taken per key. Europe gives 4 + 2 + 3 = 9; the folder BMW gives 4 + 2 = 6, and its
    // item 0001 adds its 4 units again. "0FFF" parses but lies past the last item.
    const Case cases[] = {
        {"nothing selected", {}, 0},
        {"an item row", {"0004"}, 12},
        {"a folder row counts everything below it", {"\\Europe"}, 9},
        {"a folder and an item inside it count twice", {"\\Europe\\BMW", "0001"}, 6 + 4},
        {"a key that names nothing", {"0FFF", "\\Asia"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(total_select_space(items, c.keys), c.space);
    }
    EXPECT_EQ(total_select_space({}, std::vector<std::string>{"0000"}), 0u)
        << "an empty IN list requires 0";
}

TEST(InCleanup, InstalledEntriesGoAndTheRestKeepAllTheirFields) {
    std::vector<KDX_FatData> slots;
    for (const char* name : {"ONE", "TWO", "THREE"}) {
        KDX_FatData e = fat_entry(4, name, 0, 1, "Dir");
        // The bundle fields and NodeId get values other than zero, so that comparing whole entries
        // can show one lost on the way.
        e.BundleFile = std::string(name) + ".bn2";
        e.BundleText[0] = name[0];
        e.BundleDesc[1] = 'd';
        e.BundleVersion = 3;
        e.BundlePos = 0x1234;
        e.BundlePosHigh = 7;
        e.NodeId = 9;
        slots.push_back(e);
    }
    std::array<std::uint8_t, kInstallMarks> done{};
    // Marks and slots are both counted from 0 here, so done[0] belongs to slots[0].
    done[0] = 1;  // the first was installed
    const CleanedIn c = clean_up_in(slots, done);
    ASSERT_EQ(c.entries.size(), 2u);
    EXPECT_EQ(c.entries[0], slots[1]);
    EXPECT_EQ(c.entries[1], slots[2]);
    // The remaining entries move up, so the marks are cleared with them: an old mark at index 0
    // would now claim that TWO is installed.
    EXPECT_EQ(c.install_done, (std::array<std::uint8_t, kInstallMarks>{}));

    // An entry with Kind 0 is left out even without an install mark, which leaves two of the
    // three.
    slots[1].Kind = 0;  // dropped from the list
    EXPECT_EQ(clean_up_in(slots, {}).entries.size(), 2u);
    done.fill(1);
    EXPECT_TRUE(clean_up_in(slots, done).entries.empty());
}

TEST(FolderList, SelectedRowsStandForTheirItemsInRowOrder) {
    const auto items = items_of(kCard);  // 0 SYSTEM, 1 BMW, 2 MINI, 3 VW, 4 FORD
    struct Case {
        std::vector<std::string> keys;
        std::vector<std::size_t> expected;
        const char* why;
    };
    // The keys are resolved one after the other and the results appended, without sorting or
    // removing duplicates. "0005" is a valid key one past the last item, and "12" is too short to
    // be a key.
    const Case cases[] = {
        {{"0004", "0000"}, {4, 0}, "item rows in row order"},
        {{"\\Europe"}, {1, 2, 3}, "a folder row gives the items in it and below it"},
        {{"\\Europe\\BMW", "0001"}, {1, 2, 1}, "an item reached twice is listed twice"},
        {{"\\Asia", "0005", "12", "zz"}, {}, "keys naming nothing add none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(items_of_rows(items, c.keys), c.expected);
    }
}

}  // namespace
}  // namespace kadexa::ui
