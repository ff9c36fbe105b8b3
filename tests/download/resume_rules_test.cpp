// The download thread's arithmetic: where a request resumes and which work events save.
#include "core/download/resume_rules.h"

#include <gtest/gtest.h>

#include "core/download/download_list_text.h"
#include "core/download/unzip_file.h"

namespace kadexa::dl {
namespace {

// Pins the pure functions behind a download as tables of inputs and expected results: the resume
// offset, the save point, the name an unpacked file gets and the progress texts. No network or
// disk takes part. Each table row carries its reason, which SCOPED_TRACE prints when that row
// fails.
constexpr std::int64_t MiB = 1048576;

TEST(ResumeRules, TheRequestStartsAtThePartialFilesLastByte) {
    struct Case {
        std::int64_t partial, total, start;
        const char* why;
    };
    // A resume needs a server size of at least partial - 1: for 5000 bytes that is 4999, so a size
    // of 4998 gives 0.
    constexpr Case cases[] = {
        {0, 100000, 0, "no partial file: from the start, no range"},
        {5000, 100000, 4999, "the partial file's last byte is fetched again"},
        {5000, 4999, 4999, "a server size equal to the start still resumes"},
        {5000, 4998, 0, "a server size below the start starts over"},
        {5000, -1, 0, "no size from the server starts over"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(resume_start(c.partial, c.total), c.start);
    }
}

TEST(ResumeRules, EveryEventSavesUpTo10MiBThenEvery2MiB) {
    struct Case {
        std::int64_t n, position, last_saved;
        std::optional<std::int64_t> saved;
        const char* why;
    };
    // The saved value is position - 4096, so resuming at 4999 with 4097 new bytes gives position
    // 9096 and saves 5000. Above 10 MiB the distance from last_saved decides as well.
    const Case cases[] = {
        {4096, 4096, 0, std::nullopt, "4096 bytes into the request: nothing"},
        {4097, 4097, 0, 1, "4097 bytes: all but the last 4096"},
        {4097, 9096, 0, 5000, "resumed at 4999: Resume_Start + 1"},
        {10 * MiB, 10 * MiB, 10 * MiB - 1, 10 * MiB - 4096, "at 10 MiB every event saves"},
        {12 * MiB, 12 * MiB, 11 * MiB, std::nullopt, "above 10 MiB, 1 MiB after the last save"},
        {13 * MiB, 13 * MiB, 11 * MiB, 13 * MiB - 4096, "exactly 2 MiB after the last save"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(save_point(c.n, c.position, c.last_saved), c.saved);
    }
}

TEST(ExtractRename, TheSoftwareFileIsNamedAfterTheArchive) {
    struct Case {
        const char* archive;
        const char* name;
        const char* why;
    };
    // In the third row zip becomes bn inside "zipper" too, and both r47_ go, leaving
    // "[a]bnper_.bn".
    constexpr Case cases[] = {
        {"R47_Ford.ZIP", "ford.bn", "lower case, zip to bn, r47_ gone"},
        {"/data/order/00018000/[X]r47_ford.zip", "[x]ford.bn", "the folder is not part of it"},
        {"[A]zipper_R47_r47_.zip", "[a]bnper_.bn", "every occurrence, letters in any case"},
        {"plain.bin", "plain.bin", "nothing to replace"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(Extract_Rename(c.archive), c.name);
    }
}

// A total of zero or a count above the total drops the percentage, which avoids a division by zero
// and values over 100%.
TEST(DownloadListText, ProgressShowsAPercentageOnlyWhenItMeansSomething) {
    EXPECT_EQ(progress_text(1, 3), "1/3(33%)");
    EXPECT_EQ(progress_text(3, 3), "3/3(100%)");
    EXPECT_EQ(progress_text(0, 0), "0/0") << "totalfiles=0";
    EXPECT_EQ(progress_text(2, 1), "2/1") << "more done than listed";
    EXPECT_EQ(thread_progress_text(2500, 10000), "2/10");
}

}  // namespace
}  // namespace kadexa::dl
