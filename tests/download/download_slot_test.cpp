// Step 3's slot answers and the plan of one file's download.
#include "core/download/download_slot.h"

#include <gtest/gtest.h>

namespace kadexa::order {
namespace {

TEST(SlotStep, OneResetAfterAFailedRequest) {
    // Each step's start_failed is handed to the next one: no reply sets it, a full reply with it
    // set asks for a reset and clears it, and the next full finds it clear.
    const SlotStep failed = slot_step(std::nullopt, false);
    EXPECT_TRUE(failed.start_failed);
    EXPECT_FALSE(failed.start || failed.reset);
    const SlotStep first = slot_step("full", failed.start_failed);
    EXPECT_TRUE(first.reset);
    EXPECT_FALSE(first.start_failed);
    EXPECT_EQ(first.label, "client download full");
    EXPECT_TRUE(first.label_red);
    const SlotStep second = slot_step("full", first.start_failed);
    EXPECT_FALSE(second.reset) << "a second \"full\" sends none";
}

TEST(SlotStep, EveryOtherAnswer) {
    struct Case {
        std::string_view reply;
        bool start, ask;
        std::string_view message, label, why;
    };
    constexpr Case kCases[] = {
        {"ok", true, false, "", "download queue well", "a slot granted"},
        {"20130201", false, false, "Server full", "", "the server is full"},
        {"BN_CODE=20121001\n", false, true, "User id or password error!", "", "wrong account"},
        {"busy", false, false, "", "", "anything else: nothing"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        // Each reply is tried with both values of the flag, eight combinations in all: it passes
        // through unchanged and alters none of the answers.
        for (const bool failed : {false, true}) {
            const SlotStep s = slot_step(c.reply, failed);
            EXPECT_EQ(s.start, c.start);
            EXPECT_EQ(s.ask_account, c.ask);
            EXPECT_EQ(s.message, c.message);
            EXPECT_EQ(s.label, c.label);
            EXPECT_FALSE(s.reset);
            EXPECT_EQ(s.start_failed, failed) << "only a \"full\" answer clears it";
        }
    }
}

TEST(DownloadPlan, LocalPathStaysInTheOrderFolder) {
    // The host matches the download server although the case differs. The fallback address
    // replaces host and port together, so DL1:80 becomes dl2 while the path stays.
    const DownloadPlan p =
        plan_download("/d/order/00018000", "http://DL1:80/f/[X]r47_ford.zip", "dl1:80", "dl2");
    EXPECT_EQ(p.check, NameCheck::Ok);
    EXPECT_EQ(p.url, "http://DL1:80/f/[X]r47_ford.zip");
    EXPECT_EQ(p.fallback_url, "http://dl2/f/[X]r47_ford.zip");
    EXPECT_EQ(p.local_path, "/d/order/00018000/[X]r47_ford.zip");
    // The host h is the configured server in each of these, so the name decides: a path that
    // climbs out, a missing bracket prefix, backslashes and a further slash. The empty local path
    // leaves nothing to write to.
    for (const char* hostile : {"http://h/f/[X]/../../../etc/cron.d/x", "http://h/f/x.zip",
                                "http://h/f/[X]\\C:\\boot.ini", "http://h/[X]/a/b"}) {
        SCOPED_TRACE(hostile);
        const DownloadPlan bad = plan_download("/d/order/1", hostile, "h", "g");
        EXPECT_NE(bad.check, NameCheck::Ok);
        EXPECT_TRUE(bad.local_path.empty());
    }
}

}  // namespace
}  // namespace kadexa::order
