// The software lists on the window: the OUT and IN rebuilds with their trees, rows, colours and
// space texts, the selection handlers and keys, and the IN clean-up.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "device/device_fixture.h"
#include "support/card_image_builder.h"
#include "support/form_fixture.h"

namespace kadexa {
namespace {

using test::fat_entry;

// Three columns shown, the key hidden behind them.
struct Shown {
    // The key tells the two sorts of row apart: a folder row carries its path, such as \Europe,
    // and an item row a four-digit item number counted from 0.
    std::string caption, version, space, key;
    bool red = false;
    // Lets whole rows and vectors of rows be compared at once. Expected rows may leave out red,
    // which then stands for false.
    bool operator==(const Shown&) const = default;
};

// Turns the list into plain values and checks on the way that colour and bold agree in each row. A
// missing sub-item makes at() throw instead of reading past the end.
std::vector<Shown> shown(const ListView& list) {
    std::vector<Shown> out;
    for (const ListItem& row : list.items) {
        EXPECT_EQ(row.sub_items.size(), 3u);
        EXPECT_EQ(row.font_colour == kRed, row.bold) << "new rows are red and bold together";
        out.push_back({row.caption, row.sub_items.at(0), row.sub_items.at(1), row.sub_items.at(2),
                       row.font_colour == kRed});
    }
    return out;
}

// The level is kept beside the text because the nodes form one flat sequence. In it a node belongs
// to the nearest earlier node of a lower level, so US at level 1 after BMW at level 2 is a sibling
// of Europe.
std::vector<std::pair<int, std::string>> tree_of(const TreeView& tree) {
    std::vector<std::pair<int, std::string>> out;
    for (const TreeNode& n : tree.nodes) out.emplace_back(n.level, n.text);
    return out;
}

// An empty text means that no node is selected, which differs from ROOT being selected.
std::string selected_text(const TreeView& tree) {
    const int i = tree.selected_index();
    return i < 0 ? std::string() : tree.nodes[static_cast<std::size_t>(i)].text;
}

// A missing caption fails the test but does not stop it, so callers must cope with -1.
int row_of(const ListView& list, const std::string& caption) {
    for (std::size_t i = 0; i < list.items.size(); ++i)
        if (list.items[i].caption == caption) return static_cast<int>(i);
    ADD_FAILURE() << "no row " << caption;
    return -1;
}

// Double-clicks the row with this caption, as a person does: it becomes the focused row.
void double_click(TForm_MAIN& form, ListView& list, const std::string& caption, bool out) {
    // The handlers take no arguments and work on the form's own state, so the focused row has to
    // be set before the call, and the flag out has to match the list passed in.
    list.item_index = row_of(list, caption);
    if (list.item_index >= 0) list.items[static_cast<std::size_t>(list.item_index)].selected = true;
    out ? form.ListView_FAT_OUTDblClick() : form.ListView_FAT_INDblClick();
}

// Gives each test a fresh window and two helpers that set the catalogue fields directly and then
// run the rebuild, so no card or file is read.
class SoftwareLists : public ::testing::Test {
protected:
    void SetUp() override { form = &f.make({.Edition = 1}); }

    // The working catalogue as a FAT read leaves it, with 64 sectors on the card.
    void card(const std::vector<KDX_FatData>& entries) {
        // The free space is worked out from this total: 64 sectors less 30 used shows as 34Unit.
        form->Device_SectorCount = 64;
        form->FatHeader_OUT.EntryCount = static_cast<std::int32_t>(entries.size());
        form->FatData_OUT.assign(entries);
        // The rebuild comes last because it reads the fields set above. Marks such as NewMark_OUT
        // must therefore be set before card() is called.
        form->ItemFAT_OUT();
    }
    void loaded(const std::vector<KDX_FatData>& entries) {
        form->FatCount_IN = static_cast<std::int32_t>(entries.size());
        form->FatData_IN.assign(entries);
        // Filler only, one block of 65536 bytes per entry whatever its sector count. It has to be
        // non-empty so that a later clean-up can be seen to keep or drop it.
        form->Load_Image.assign(65536 * entries.size(), 0x5A);
        form->ItemFAT_IN();
    }

    test::FormFixture f;
    TForm_MAIN* form = nullptr;
};

// SYSTEM under ROOT; Europe\BMW holds BMW and the group X5 / X6 sharing their data; US holds
// FORD of 12 sectors.
const std::vector<KDX_FatData> kCard{
    fat_entry(2, "SYSTEM", 0, 8),
    fat_entry(2, "BMW", 8, 4, "Europe\\BMW", "V2.10", "EU"),
    fat_entry(2, "X5", 12, 6, "Europe\\BMW"),
    fat_entry(2, "X6", 12, 6, "Europe\\BMW"),
    fat_entry(2, "FORD", 18, 12, "US"),
};

// Five entries make four items, since X5 and X6 share a row. Folder rows come before item rows,
// and a folder counts what lies in its subfolders: Europe has no item directly in it, yet shows
// two files and 4 + 6 = 10 units.
TEST_F(SoftwareLists, RootAndTwoLevelFoldersWithGroupsCountedOnce) {
    card(kCard);
    const std::vector<std::pair<int, std::string>> tree{
        {0, "ROOT"}, {1, "Europe"}, {2, "BMW"}, {1, "US"}};
    EXPECT_EQ(tree_of(form->TreeView_FAT_OUT), tree);
    // A rebuild leaves the whole tree open and ROOT selected when no other folder was opened
    // before.
    for (const TreeNode& n : form->TreeView_FAT_OUT.nodes) EXPECT_TRUE(n.expanded);
    EXPECT_EQ(selected_text(form->TreeView_FAT_OUT), "ROOT");
    EXPECT_EQ(form->ShowCount_OUT, 4);
    EXPECT_EQ(form->OutUsedCount, 4);

    const std::vector<Shown> root{
        {"[Europe]", "2 files", "10Units", "\\Europe"},
        {"[US]", "1 files", "12Units", "\\US"},
        {"SYSTEM", "V1.00 ", "8Units", "0000"},
    };
    EXPECT_EQ(shown(form->ListView_FAT_OUT), root) << "an entry without description sits in ROOT";

    // The folders have to be opened one after the other, because the [BMW] row exists only once
    // Europe is shown.
    double_click(*form, form->ListView_FAT_OUT, "[Europe]", true);
    EXPECT_EQ(selected_text(form->TreeView_FAT_OUT), "Europe");
    double_click(*form, form->ListView_FAT_OUT, "[BMW]", true);
    EXPECT_EQ(selected_text(form->TreeView_FAT_OUT), "BMW");
    const std::vector<Shown> bmw{
        {"BMW", "V2.10 EU", "4Units", "0001"},
        {"X5 / X6", "V1.00 ", "6Units", "0002"},
    };
    EXPECT_EQ(shown(form->ListView_FAT_OUT), bmw) << "two levels down, the group as one row";

    // 8 + 4 + 6 + 12: the group's shared data once; the unit follows the number directly.
    EXPECT_EQ(form->Function_TotalUseSpace(), 30u);
    EXPECT_EQ(form->StaticText_TotalUseSpace.caption, "30Unit");
    EXPECT_EQ(form->StaticText_FreeSpace.caption, "34Unit");
    // Selecting all is possible as soon as there are items, but deletion stays off after a
    // rebuild, even though ROOT is selected in the tree.
    EXPECT_TRUE(form->Button_SelectAll_OUT.enabled);
    EXPECT_FALSE(form->Button_DEL.enabled);
}

TEST_F(SoftwareLists, NewItemsAreRedAndCountedApart) {
    auto entries = kCard;
    entries.push_back(fat_entry(2, "M3", 30, 2, "Europe\\BMW"));
    // Marks are indexed by slot counted from 1, and M3 is the sixth entry.
    form->NewMark_OUT[6] = 1;
    card(entries);

    // Europe holds BMW, X5 / X6 and FORD is elsewhere: two on the card, one new.
    auto root = shown(form->ListView_FAT_OUT);
    ASSERT_EQ(root.size(), 3u);
    // The space covers old and new items alike: 4 + 6 + 2 = 12. One new item is enough to turn the
    // folder row red.
    EXPECT_EQ(root[0], (Shown{"[Europe]", "2 files (+1)", "12Units", "\\Europe", true}));
    EXPECT_EQ(root[1], (Shown{"[US]", "1 files", "12Units", "\\US", false}));
    EXPECT_FALSE(root[2].red);

    double_click(*form, form->ListView_FAT_OUT, "[Europe]", true);
    double_click(*form, form->ListView_FAT_OUT, "[BMW]", true);
    // M3 sits in slot 6 but has key 0004. Keys number the items after grouping, and X5 / X6 take a
    // single number, so a key must not be used as a slot number.
    const std::vector<Shown> bmw{
        {"BMW", "V2.10 EU", "4Units", "0001", false},
        {"X5 / X6", "V1.00 ", "6Units", "0002", false},
        {"M3", "V1.00 ", "2Units", "0004", true},
    };
    EXPECT_EQ(shown(form->ListView_FAT_OUT), bmw);
}

TEST_F(SoftwareLists, AFolderOfThreeOnTheCardAndOneNew) {
    // Slot 5 is D, the last of the four Asia entries.
    form->NewMark_OUT[5] = 1;
    card({fat_entry(2, "SYSTEM", 0, 8), fat_entry(2, "A", 8, 1, "Asia"),
          fat_entry(2, "B", 9, 1, "Asia"), fat_entry(2, "C", 10, 1, "Asia"),
          fat_entry(2, "D", 11, 1, "Asia")});
    const auto root = shown(form->ListView_FAT_OUT);
    ASSERT_FALSE(root.empty());
    EXPECT_EQ(root[0], (Shown{"[Asia]", "3 files (+1)", "4Units", "\\Asia", true}));
    double_click(*form, form->ListView_FAT_OUT, "[Asia]", true);
    // Inside the folder the mark applies to the single row, so A, B and C stay plain although
    // their folder row is red.
    std::vector<bool> red;
    for (const Shown& s : shown(form->ListView_FAT_OUT)) red.push_back(s.red);
    EXPECT_EQ(red, (std::vector<bool>{false, false, false, true}));
}

// VW gives Europe a second subfolder, so that Europe outlives its BMW folder in the later steps.
TEST_F(SoftwareLists, TheRememberedFolderIsSelectedAgainAfterARebuild) {
    auto entries = kCard;
    entries.push_back(fat_entry(2, "VW", 30, 3, "Europe\\VW"));
    card(entries);
    double_click(*form, form->ListView_FAT_OUT, "[Europe]", true);
    double_click(*form, form->ListView_FAT_OUT, "[BMW]", true);

    // Nothing is clicked between the two rebuilds, so the open folder has to be remembered across
    // the clearing and refilling of the tree.
    form->ItemFAT_OUT();
    EXPECT_EQ(selected_text(form->TreeView_FAT_OUT), "BMW");
    EXPECT_EQ(shown(form->ListView_FAT_OUT).size(), 2u) << "the list of the folder is filled";

    // BMW's folder goes: the deepest ancestor left, then at worst ROOT.
    for (std::size_t s : {2u, 3u, 4u}) form->FatData_OUT[s].Kind = 0;
    // Slots 2, 3 and 4 are BMW, X5 and X6. With their Kind at 0 nothing is left in Europe\BMW and
    // the rebuild no longer makes that node.
    form->ItemFAT_OUT();
    EXPECT_EQ(selected_text(form->TreeView_FAT_OUT), "Europe");
    EXPECT_EQ(shown(form->ListView_FAT_OUT).at(0).caption, "[VW]");
    // VW was the last entry below Europe, so that folder goes too and the fallback climbs to ROOT,
    // which SYSTEM and FORD keep alive.
    form->FatData_OUT[6].Kind = 0;
    form->ItemFAT_OUT();
    EXPECT_EQ(selected_text(form->TreeView_FAT_OUT), "ROOT");
}

TEST_F(SoftwareLists, AnEmptyCatalogueShowsNoRoot) {
    card({});
    EXPECT_TRUE(form->TreeView_FAT_OUT.nodes.empty());
    EXPECT_TRUE(form->ListView_FAT_OUT.items.empty());
    // With no entries the texts are blank, not "0Unit". The zero form appears when there are
    // entries but none is selected.
    EXPECT_EQ(form->StaticText_FreeSpace.caption, "");
    EXPECT_EQ(form->StaticText_TotalUseSpace.caption, "");
    EXPECT_EQ(form->OutUsedCount, 0);
    EXPECT_FALSE(form->Button_SelectAll_OUT.enabled);

    loaded({});
    EXPECT_TRUE(form->TreeView_FAT_IN.nodes.empty());
    EXPECT_FALSE(form->Button_SelectAll_IN.enabled);
    EXPECT_EQ(form->StaticText_TotalSelectSpace.caption, "");
}

// The test sets the selected flags itself and then calls the handler, since changing a row's field
// does not update the totals or buttons.
TEST_F(SoftwareLists, RequiredSpaceFollowsTheSelectedInRows) {
    loaded({fat_entry(2, "AUDI", 0, 3, "Europe"), fat_entry(2, "SEAT", 3, 5, "Europe"),
            fat_entry(2, "KIA", 8, 7)});
    EXPECT_EQ(form->StaticText_TotalSelectSpace.caption, "0Unit") << "nothing selected";
    ListView& in = form->ListView_FAT_IN;
    // Running the handler with no selection must give the same zero as the rebuild and leave the
    // buttons off.
    form->ListView_FAT_INSelectItem();
    EXPECT_EQ(form->StaticText_TotalSelectSpace.caption, "0Unit");
    EXPECT_FALSE(form->Button_Install.enabled);
    EXPECT_FALSE(form->Button_DeleteIN.enabled);

    // A folder row counts its items; with the item row inside it as well, that one twice.
    in.items[static_cast<std::size_t>(row_of(in, "[Europe]"))].selected = true;
    // The [Europe] row stands for AUDI and SEAT, 3 + 5 = 8. Adding KIA with 7 below gives 15.
    form->ListView_FAT_INSelectItem();
    EXPECT_EQ(form->StaticText_TotalSelectSpace.caption, "8Unit");
    EXPECT_TRUE(form->Button_Install.enabled);
    EXPECT_TRUE(form->Button_Copy2Card.enabled);
    EXPECT_TRUE(form->Button1.enabled);
    in.items[static_cast<std::size_t>(row_of(in, "KIA"))].selected = true;
    form->ListView_FAT_INSelectItem();
    EXPECT_EQ(form->StaticText_TotalSelectSpace.caption, "15Unit");

    // Clearing brings the total and the buttons up to date by itself, without a separate call to
    // the selection handler.
    form->Button_ClearAll_INClick();
    EXPECT_EQ(in.selected_count(), 0);
    EXPECT_EQ(form->StaticText_TotalSelectSpace.caption, "0Unit");
    EXPECT_FALSE(form->Button_ClearAll_IN.enabled);
}

TEST_F(SoftwareLists, SelectionButtonsAndEnteringTheTree) {
    card(kCard);
    ListView& out = form->ListView_FAT_OUT;
    form->Button_SelectAll_OUTClick();
    EXPECT_EQ(out.selected_count(), static_cast<int>(out.items.size()));
    EXPECT_TRUE(form->Button_DEL.enabled);
    EXPECT_TRUE(form->Button_ClearAll_OUT.enabled);
    form->Button_ClearAll_OUTClick();
    EXPECT_EQ(out.selected_count(), 0);
    EXPECT_FALSE(form->Button_DEL.enabled);
    EXPECT_FALSE(form->Button_ClearAll_OUT.enabled);

    form->Button_SelectAll_OUTClick();
    // Puts the focus on a row so that its reset to -1 by the next call can be seen.
    out.item_index = 1;
    // Entering the tree moves the target from the rows to the folder. Row selection and focus are
    // dropped, yet deletion stays enabled, unlike after Button_ClearAll_OUTClick, which switches
    // it off.
    form->TreeView_FAT_OUTEnter();
    EXPECT_EQ(out.selected_count(), 0);
    EXPECT_EQ(out.item_index, -1);
    EXPECT_TRUE(form->Button_DEL.enabled) << "the tree's folder can be deleted";
    EXPECT_FALSE(form->Button_ClearAll_OUT.enabled);

    loaded({fat_entry(2, "AUDI", 0, 3)});
    // The IN side follows the same rule: the rows lose their selection, while the four action
    // buttons stay on for the folder.
    form->Button_SelectAll_INClick();
    form->TreeView_FAT_INEnter();
    EXPECT_EQ(form->ListView_FAT_IN.selected_count(), 0);
    for (const Button* b :
         {&form->Button_Install, &form->Button_DeleteIN, &form->Button_Copy2Card, &form->Button1})
        EXPECT_TRUE(b->enabled);
}

TEST_F(SoftwareLists, DoubleClickOnAnItemRowAndTheSpaceBarChangeNothing) {
    card(kCard);
    const auto before = shown(form->ListView_FAT_OUT);
    // SYSTEM is an item row, so there is no folder to open and both the tree and the list must
    // stay as they were.
    double_click(*form, form->ListView_FAT_OUT, "SYSTEM", true);
    EXPECT_EQ(selected_text(form->TreeView_FAT_OUT), "ROOT");
    EXPECT_EQ(shown(form->ListView_FAT_OUT), before);

    // The space bar is answered with one beep. The letter and the Delete key after it add none, so
    // the count stays at 1. Delete removes nothing in this list, whereas in the IN list it drops
    // items.
    form->ListView_FAT_OUTKeyPress(kKeySpace);
    EXPECT_EQ(f.dialogs.beeps, 1);
    form->ListView_FAT_OUTKeyPress('a');
    form->ListView_FAT_OUTKeyDown(kKeyDelete);  // removal is its own command
    EXPECT_EQ(f.dialogs.beeps, 1);
    EXPECT_EQ(shown(form->ListView_FAT_OUT), before);
}

// One entry of a bundle, with every field the bundle loader fills.
KDX_FatData bundle_entry(const char* name, std::uint32_t pos) {
    // Start, size and description are the same for each entry, so they would group if bundles
    // could. File, text and position differ, which shows up an entry whose fields were mixed with
    // a neighbour's when the slots moved.
    KDX_FatData e = fat_entry(4, name, 0, 2, "BMW\\F10");
    e.BundleFile = std::string("/data/") + name + ".bn2";
    e.BundleText[0] = name[0];
    e.BundleDesc[0] = 'B';
    e.BundleVersion = 7;
    e.BundlePos = pos;
    e.BundlePosHigh = 0;
    e.NodeId = 3;
    e.Info[0] = 1;
    return e;
}

// Removal takes two steps. The Delete key frees the slot by setting its Kind to 0 and rebuilds the
// list; Function_FatDelIN later closes the gap and lowers the count.
TEST_F(SoftwareLists, DroppingTheFirstOfThreeThenTheCleanUpKeepsTheBundleFields) {
    const std::vector<KDX_FatData> three{bundle_entry("A", 100), bundle_entry("B", 200),
                                         bundle_entry("C", 300)};
    loaded(three);
    ASSERT_EQ(form->ShowCount_IN, 3) << "bundle entries are never grouped";
    // A is listed inside BMW\F10, so that folder has to be open before its row can be selected.
    double_click(*form, form->ListView_FAT_IN, "[BMW]", false);
    double_click(*form, form->ListView_FAT_IN, "[F10]", false);
    ListView& in = form->ListView_FAT_IN;
    for (ListItem& row : in.items) row.selected = row.caption == "A";
    form->ListView_FAT_INKeyDown(kKeyDelete);
    // FatData_IN counts from 1, so this is the slot of A.
    EXPECT_EQ(form->FatData_IN[1].Kind, 0);
    EXPECT_EQ(form->FatCount_IN, 3) << "the clean-up compacts";
    EXPECT_EQ(form->ShowCount_IN, 2);
    EXPECT_EQ(selected_text(form->TreeView_FAT_IN), "F10") << "the folder stays open";

    form->Function_FatDelIN();
    ASSERT_EQ(form->FatCount_IN, 2);
    // The vector three counts from 0 and FatData_IN from 1: slot 1 now holds B, which is three[1].
    // Whole entries are compared, so a bundle field left behind in the move would fail here.
    EXPECT_EQ(form->FatData_IN[1], three[1]);
    EXPECT_EQ(form->FatData_IN[2], three[2]);
    EXPECT_EQ(form->FatData_IN.allocated(), 2u);
    // Two entries still need the loaded data, so it must outlive this clean-up.
    EXPECT_FALSE(form->Load_Image.empty());

    // Installed entries leave; with none left the loaded data goes too.
    form->InstallDone_IN[0] = form->InstallDone_IN[1] = 1;
    // InstallDone_IN counts from 0 while FatData_IN counts from 1, so flags 0 and 1 stand for
    // slots 1 and 2, the two entries left.
    form->Function_FatDelIN();
    EXPECT_EQ(form->FatCount_IN, 0);
    EXPECT_TRUE(form->Load_Image.empty());
    // The flags must be cleared with the entries. A stale one would make the next clean-up drop
    // whatever was loaded into that slot since.
    EXPECT_EQ(form->InstallDone_IN[0], 0);
    EXPECT_TRUE(form->TreeView_FAT_IN.nodes.empty());
}

// With no row selected the key applies to all items, whether they sit in a folder like AUDI or
// directly under ROOT like KIA.
TEST_F(SoftwareLists, TheDeleteKeyWithNothingSelectedDropsEveryInItem) {
    loaded({fat_entry(2, "AUDI", 0, 3, "Europe"), fat_entry(2, "KIA", 3, 7)});
    form->ListView_FAT_INKeyDown(kKeySpace);  // any other key does nothing
    EXPECT_EQ(form->ShowCount_IN, 2);
    form->ListView_FAT_INKeyDown(kKeyDelete);
    EXPECT_EQ(form->ShowCount_IN, 0);
    EXPECT_TRUE(form->TreeView_FAT_IN.nodes.empty());
    // Both slots are only marked free here; compacting them is left to the clean-up.
    EXPECT_EQ(form->FatData_IN[1].Kind, 0);
    EXPECT_EQ(form->FatData_IN[2].Kind, 0);
}

// Three captions stand over four values per row, as the key has no column and so stays out of
// sight.
TEST_F(SoftwareLists, BothListsHaveTheirColumns) {
    for (const ListView* list : {&form->ListView_FAT_OUT, &form->ListView_FAT_IN}) {
        ASSERT_EQ(list->columns.size(), 3u);
        EXPECT_EQ(list->columns[0].caption, "Vehicle brand");
        EXPECT_EQ(list->columns[0].width, 200);
        EXPECT_EQ(list->columns[1].caption, "Version information");
        EXPECT_EQ(list->columns[1].width, 200);
        EXPECT_EQ(list->columns[2].caption, "Space");
        EXPECT_EQ(list->columns[2].width, 90);
        EXPECT_TRUE(list->columns[2].align_right);
        EXPECT_FALSE(list->columns[0].align_right);
    }
    EXPECT_EQ(form->TreeView_FAT_OUT.indent, 19);
}

// Detection of a generation-III card reads its catalogue into the OUT list, and the read's
// clean-up takes what was installed out of the IN list.
TEST(SoftwareListsAfterDetection, ACardIsListedByFolderAndTheInstalledLeaveTheInList) {
    test::DeviceFixture f;
    test::CardImageBuilder b(1024);
    for (const KDX_FatData& e : kCard) b.entry(e);
    // The image has to be in the simulated flash before detection runs, and the window must use
    // the same port name as the card.
    test::load_card_image(f.card("COM1", 3).cartridge().flash(), b.build());
    TForm_MAIN& form = f.window("COM1", {.Edition = 1});
    // The IN fields are filled without a rebuild, so anything listed later has been put there by
    // the detection itself.
    form.FatData_IN.assign({fat_entry(2, "KIA", 0, 2), fat_entry(2, "SEAT", 2, 3)});
    form.FatCount_IN = 2;
    // Flag 0 belongs to slot 1, KIA, which is the entry expected to leave.
    form.InstallDone_IN[0] = 1;

    // One call has to find the card, read its catalogue, rebuild the OUT list and then clean up
    // and rebuild the IN list.
    ASSERT_TRUE(form.Function_Detect());
    EXPECT_EQ(selected_text(form.TreeView_FAT_OUT), "ROOT");
    EXPECT_EQ(tree_of(form.TreeView_FAT_OUT),
              (std::vector<std::pair<int, std::string>>{
                  {0, "ROOT"}, {1, "Europe"}, {2, "BMW"}, {1, "US"}}));
    ASSERT_EQ(form.ListView_FAT_OUT.items.size(), 3u);
    EXPECT_EQ(form.ListView_FAT_OUT.items[0].caption, "[Europe]");
    EXPECT_EQ(form.StaticText_TotalUseSpace.caption, "30Unit");
    // Detection sets the sector count, so the free space is checked against that field and not
    // against a fixed number. The 30 is 8 + 4 + 6 + 12, with the data of X5 and X6 counted once.
    EXPECT_EQ(form.StaticText_FreeSpace.caption,
              std::to_string(form.Device_SectorCount - 30) + "Unit");
    ASSERT_EQ(form.FatCount_IN, 1);
    // SEAT has moved from slot 2 to slot 1.
    EXPECT_EQ(catalogue::fat_text(form.FatData_IN[1].Name), "SEAT");
    EXPECT_EQ(form.InstallDone_IN[0], 0);
    ASSERT_EQ(form.ListView_FAT_IN.items.size(), 1u);
    EXPECT_EQ(form.ListView_FAT_IN.items[0].caption, "SEAT");
}

}  // namespace
}  // namespace kadexa
