// Emptying every software list: the six views and the loaded software behind the IN list.
#include <gtest/gtest.h>

#include "support/bn_builder.h"
#include "support/form_fixture.h"

namespace kadexa {
namespace {

TEST(ClearSoftwareLists, EmptiesEveryViewAndTheLoadedSoftware) {
    test::FormFixture f;
    auto& form = f.make({.Edition = 1});
    for (ListView* l :
         {&form.ListView_FAT_IN, &form.ListView_FAT_OUT, &form.ListView_FAT_PrintScreen})
        l->items.push_back({});
    for (TreeView* t :
         {&form.TreeView_FAT_IN, &form.TreeView_FAT_OUT, &form.TreeView_FAT_PrintScreen})
        t->nodes.push_back({.text = "ROOT"});
    form.FatData_IN[1] = test::entry(2, "A", 0, 1);
    form.FatCount_IN = 1;
    form.Load_Image.assign(65536, 0x11);
    form.Card_Image.assign(65536, 0x22);

    form.Clear_Software_Lists();

    for (const ListView* l :
         {&form.ListView_FAT_IN, &form.ListView_FAT_OUT, &form.ListView_FAT_PrintScreen})
        EXPECT_TRUE(l->items.empty());
    for (const TreeView* t :
         {&form.TreeView_FAT_IN, &form.TreeView_FAT_OUT, &form.TreeView_FAT_PrintScreen})
        EXPECT_TRUE(t->nodes.empty());
    EXPECT_EQ(form.FatCount_IN, 0);
    EXPECT_EQ(form.FatData_IN.allocated(), 0u);
    EXPECT_TRUE(form.Load_Image.empty());
    EXPECT_EQ(form.Card_Image.size(), 65536u) << "the card's image is not the lists'";
}

}  // namespace
}  // namespace kadexa
