// Emptying every software list: the six views, the items and space texts behind them, and the
// loaded software behind the IN list.
#include <gtest/gtest.h>

#include "support/bn_builder.h"
#include "support/form_fixture.h"

namespace kadexa {
namespace {

TEST(ClearSoftwareLists, EmptiesEveryViewItsItemsAndTheLoadedSoftware) {
    test::FormFixture f;
    auto& form = f.make({.Edition = 1});
    form.FatData_IN[1] = test::entry(2, "A", 0, 1);
    form.FatCount_IN = 1;
    form.ItemFAT_IN();
    form.FatHeader_OUT.EntryCount = 1;
    form.FatData_OUT[1] = test::entry(2, "B", 0, 1);
    form.ItemFAT_OUT();
    // Proves the space text was filled before the call, so that finding it empty afterwards means
    // something.
    ASSERT_FALSE(form.StaticText_FreeSpace.caption.empty());
    // Every view gets a row of its own, so each is non-empty before the call whatever the two Item
    // calls above put in it.
    for (ListView* l :
         {&form.ListView_FAT_IN, &form.ListView_FAT_OUT, &form.ListView_FAT_PrintScreen})
        l->items.push_back({});
    for (TreeView* t :
         {&form.TreeView_FAT_IN, &form.TreeView_FAT_OUT, &form.TreeView_FAT_PrintScreen})
        t->nodes.push_back({.text = "ROOT"});
    // Both images start with the same size, so the checks at the end tell them apart: Load_Image
    // must be emptied and Card_Image must keep its 65536 bytes.
    form.Load_Image.assign(65536, 0x11);
    form.Card_Image.assign(65536, 0x22);

    form.Clear_Software_Lists();

    for (const ListView* l :
         {&form.ListView_FAT_IN, &form.ListView_FAT_OUT, &form.ListView_FAT_PrintScreen})
        EXPECT_TRUE(l->items.empty());
    for (const TreeView* t :
         {&form.TreeView_FAT_IN, &form.TreeView_FAT_OUT, &form.TreeView_FAT_PrintScreen})
        EXPECT_TRUE(t->nodes.empty());
    for (const StaticText* t : {&form.StaticText_FreeSpace, &form.StaticText_TotalUseSpace,
                                &form.StaticText_TotalSelectSpace})
        EXPECT_EQ(t->caption, "");
    EXPECT_TRUE(form.ShowItems_OUT.empty());
    EXPECT_TRUE(form.ShowItems_IN.empty());
    // The three counters are summed, so one left over shows as a non-zero total.
    EXPECT_EQ(form.ShowCount_OUT + form.ShowCount_IN + form.OutUsedCount, 0);
    EXPECT_EQ(form.Function_TotalUseSpace(), 0u) << "no space counted for rows gone";
    EXPECT_EQ(form.FatCount_IN, 0);
    // Resetting FatCount_IN alone would leave the loaded entries stored; this asks that their
    // storage is given up too.
    EXPECT_EQ(form.FatData_IN.allocated(), 0u);
    EXPECT_TRUE(form.Load_Image.empty());
    EXPECT_EQ(form.Card_Image.size(), 65536u) << "the card's image is not the lists'";
}

}  // namespace
}  // namespace kadexa
