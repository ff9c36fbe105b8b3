// Generation-VI jobs cut short by an unplug at their commands and packets: after a replug a
// card whose allocation table disagrees with its intact directory is mended by Re-Initialize's
// rebuild, every old file intact, and nothing is formatted while the directory reads.
#include <gtest/gtest.h>

#include <cstdio>

#include "core/fs6/fs6_texts.h"
#include "fs6/gen6_jobs.h"

namespace kadexa {
namespace {

using test::Gen6Card;
using test::Gen6Job;
using test::Gen6Replug;

// Repeats a job with the card cut off at one point after another and adds up what the replugs
// find. An uncut run first tells how many points there are; then each point gets a new card, a
// disagreement is put to Re-Initialize, and the old files are compared. A loss fails at its point,
// while the test judges the sums, with a separate Tally for each job.
struct Tally {
    unsigned tried = 0, unreadable = 0, disagreed = 0, fat_bad_box = 0, repaired = 0;
    unsigned old_kept = 0, cleared = 0, formatted = 0, lost = 0;
    std::string disagreeing_points;
};

void sweep(Gen6Job job, unsigned step, Tally& t) {
    std::uint64_t units = 0;
    {
        Gen6Card c;
        c.install_old();
        units = c.run(job);
    }
    // Points start at 1 because 0 means not cut. A step of 4 over 100 units would try 1, 5, 9 and
    // so on up to 97, 25 cuts in all.
    for (std::uint64_t k = 1; k <= units; k += step) {
        Gen6Card c;
        c.install_old();
        c.run(job, k);
        Gen6Replug r(c);
        TForm_MAIN& f = *r.form;
        ++t.tried;
        // A card that is not detected has no tables to compare, so it is counted and left out of
        // the loss checks.
        if (!f.Device_Connected) {
            ++t.unreadable;
            continue;
        }
        if (!r.sound()) {
            ++t.disagreed;
            t.disagreeing_points += " " + std::to_string(k);
            t.fat_bad_box += r.shown(fs6::fat_bad_text(0));
            // The single Yes is meant for the rebuild question; a format that still ran would show
            // in the log and keep the point from counting as repaired.
            r.g.dialogs.answers = {BoxAnswer::Yes};
            const std::size_t lines = f.Memo1.lines.size();
            f.Button_ReInitializeClick();
            const bool formatted =
                std::find(f.Memo1.lines.begin() + static_cast<std::ptrdiff_t>(lines),
                          f.Memo1.lines.end(), "Format_KDX6FS") != f.Memo1.lines.end();
            t.formatted += formatted;
            t.repaired += r.sound() && !formatted;
        }
        const unsigned intact = r.old_intact();
        const bool empty =
            r.node_of(test::gen6_old_files()[0]) == 0 && r.node_of(test::gen6_old_files()[1]) == 0;
        t.old_kept += intact == 2;
        // Only the format may clear the old files, and then all of them.
        t.cleared += job == Gen6Job::format && empty;
        // One old file of two is a loss for any job, a half-done format included.
        const bool kept = intact == 2 || (job == Gen6Job::format && empty);
        t.lost += !kept || !r.sound();
        EXPECT_TRUE(kept) << "point " << k;
        EXPECT_TRUE(r.sound()) << "point " << k;
    }
    std::printf(
        "| %s | %u units | %u tried | %u unreadable | %u disagreed (%u with the FAT bad box) | "
        "%u rebuilt | %u formatted | old kept %u, cleared by the format %u | %u losing |%s\n",
        test::gen6_job_name(job), static_cast<unsigned>(units), t.tried, t.unreadable, t.disagreed,
        t.fat_bad_box, t.repaired, t.formatted, t.old_kept, t.cleared, t.lost,
        t.disagreeing_points.c_str());
}

TEST(Gen6UnplugSweep, ACardCutBetweenItsTablesIsRebuiltAndKeepsEveryFile) {
    struct Case {
        Gen6Job job;
        unsigned step;
        const char* why;
    };
    const Case cases[] = {
        {Gen6Job::install, 1, "the allocation table is written before the directory"},
        {Gen6Job::bundle, 2, "the same at the end of a bundle"},
        {Gen6Job::format, 4, "a format writes the empty table first, then the directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Tally t;
        sweep(c.job, c.step, t);
        // Without this, a sweep that met no disagreement would pass the next check as 0 == 0.
        EXPECT_GT(t.disagreed, 0u) << "the sweep reaches the window between the tables";
        EXPECT_EQ(t.repaired, t.disagreed);
        EXPECT_EQ(t.formatted, 0u);
    }
}

}  // namespace
}  // namespace kadexa
