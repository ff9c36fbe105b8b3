// Two simulators and one --link path: a live link stays with its simulator, a stale one is
// taken over, and a simulator removes the link at exit only while it is still its own.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <climits>

#include "device_e2e.h"

namespace kadexa::e2e {
namespace {

std::string link_target(const std::string& link) {
    char buffer[PATH_MAX];
    const ssize_t n = readlink(link.c_str(), buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

TEST(SimLink, ALiveLinkIsRefusedAStaleOneReplacedAndOnlyOurOwnRemoved) {
    test::TempDir dir;
    const std::string link = dir.path() + "card";

    Child first(kSimulator, {"--gen", "3", "--link", link});
    const std::string first_pty = first.first_line(5000);
    ASSERT_EQ(link_target(link), first_pty);

    Child second(kSimulator, {"--gen", "3", "--link", link});
    EXPECT_EQ(second.wait(5000), 1) << "a live link belongs to the first simulator";
    EXPECT_NE(second.err().find("already points at " + first_pty), std::string::npos)
        << second.err();
    EXPECT_EQ(link_target(link), first_pty) << "the first simulator's link is untouched";

    // Someone else takes the path over: at exit the first simulator leaves it alone.
    ASSERT_EQ(unlink(link.c_str()), 0);
    ASSERT_EQ(symlink("/dev/null", link.c_str()), 0);
    EXPECT_EQ(first.stop(SIGTERM, 3000), 0);
    EXPECT_EQ(link_target(link), "/dev/null");

    // A link whose terminal is gone is stale: the next simulator takes it.
    ASSERT_EQ(unlink(link.c_str()), 0);
    ASSERT_EQ(symlink((dir.path() + "gone").c_str(), link.c_str()), 0);
    Child third(kSimulator, {"--gen", "3", "--link", link});
    const std::string third_pty = third.first_line(5000);
    EXPECT_EQ(link_target(link), third_pty);
    EXPECT_EQ(third.stop(SIGTERM, 3000), 0);
    EXPECT_EQ(link_target(link), "") << "its own link goes at exit";
}

}  // namespace
}  // namespace kadexa::e2e
