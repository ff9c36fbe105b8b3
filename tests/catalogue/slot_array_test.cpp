// SlotArray: 1-based slots, allocated on write, copied out and back for the pure modules.
#include "core/catalogue/slot_array.h"

#include <gtest/gtest.h>

namespace kadexa {
namespace {

TEST(SlotArray, CopiesOutAndBack) {
    SlotArray<int> a;
    a[2] = 7;
    EXPECT_EQ(a.allocated(), 2u);
    EXPECT_EQ(a.first(4), (std::vector<int>{0, 7, 0, 0})) << "slots never written read empty";
    EXPECT_EQ(a.allocated(), 2u) << "reading allocates nothing";
    a[5] = 9;
    a.assign({1, 2});
    EXPECT_EQ(a.first(5), (std::vector<int>{1, 2, 0, 0, 9})) << "slots above are kept";
    a.truncate(2);
    EXPECT_EQ(a.first(3), (std::vector<int>{1, 2, 0}));
}

}  // namespace
}  // namespace kadexa
