// Path presence turned into arrival and removal notices.
#include <gtest/gtest.h>

#include "core/device/udev_notifier.h"

namespace kadexa {
namespace {

TEST(PresenceNotices, OneNoticePerPathThatChanged) {
    EXPECT_EQ(presence_notices({false, true, true}, {true, true, false}),
              (std::vector<std::uintptr_t>{kDeviceArrival, kDeviceRemoveComplete}));
    EXPECT_TRUE(presence_notices({true}, {true}).empty());
}

}  // namespace
}  // namespace kadexa
