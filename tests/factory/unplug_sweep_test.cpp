// Installs and removals cut short by an unplug at every command or packet of their run, on
// generations I to V: after a replug the catalogue reads and every entry it lists is what was
// installed, except while a block the old catalogue reads through is being rewritten in place;
// after one recovery from the journal, at every cut point.
#include "factory/unplug_sweep.h"

#include <gtest/gtest.h>

namespace kadexa {
namespace {

using test::SweepJob;
using test::SweepOutcome;
using test::SweepTally;
using test::sweep::run_sweep;

// Two items after two old ones; on generation III the first new sector shares its erase pair
// with the last sector of VW.
SweepJob plain_job(const char* label, int gen) {
    return {label, gen, {{"FORD", 2, 3}, {"VW", 5, 2}}, {{"FIAT", 3}, {"BMW", 2}}};
}

// New entries are listed only once the catalogue is written after their data.
void expect_listed_new_entries_intact(const SweepTally& t) {
    for (std::size_t i = 0; i < t.outcomes.size(); ++i)
        EXPECT_EQ(t.outcomes[i].new_intact, t.outcomes[i].new_listed) << "point " << i;
}

// A cut loses data only while a block the old catalogue relies on is rewritten in place.
void expect_losses_only_in_place(const SweepTally& t) {
    for (const SweepOutcome& o : t.outcomes) EXPECT_TRUE(!o.lost() || o.touched_old);
}

// After one recovery every old entry is byte-identical, every listed entry intact, and the
// record closed, at every cut point.
void expect_whole_after_one_recovery(const SweepTally& t) {
    std::string at;
    for (const std::uint64_t k : t.recovered_losing_points) at += " " + std::to_string(k);
    EXPECT_EQ(t.recovered_lost, 0u) << "cut points still losing after the recovery:" << at;
    EXPECT_EQ(t.records_left, 0u);
}

TEST(UnplugSweep, UnmappedGenerationsLoseDataOnlyWhileTheCatalogueOrAPartnerIsRewritten) {
    struct Case {
        SweepJob job;
        const char* why;
    };
    const Case cases[] = {
        {plain_job("I", 1), "generation I: the FAT sector is erased, then written"},
        {plain_job("II", 2), "generation II: the same"},
        {plain_job("III", 3),
         "generation III: the pair erases take the system software with the FAT sector, and "
         "VW's last sector with FIAT's first"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const SweepTally t = run_sweep(c.job);
        EXPECT_EQ(t.tried, t.outcomes.size());
        EXPECT_GT(t.tried, 90u);
        expect_listed_new_entries_intact(t);
        expect_losses_only_in_place(t);
        expect_whole_after_one_recovery(t);
    }
}

TEST(UnplugSweep, GenerationThreeDownwardCompactionLosesTheMovedEntriesUntilTheCatalogue) {
    // Free: 230-233, 244-249 and 254-255; ten sectors fit only once C and D move down, and
    // the old catalogue points at C and D until the new one is written.
    SweepJob job{
        "III compaction", 3, {{"BIG", 2, 228}, {"C", 234, 10}, {"D", 250, 4}}, {{"X", 10}}};
    job.type = 0x84;  // 256 sectors
    job.step = 3;
    const SweepTally t = run_sweep(job);
    EXPECT_GT(t.lost, 0u) << "the compaction moves data under the old catalogue";
    expect_listed_new_entries_intact(t);
    expect_losses_only_in_place(t);
    // The journal keeps each moved sector before it is written over.
    expect_whole_after_one_recovery(t);
}

TEST(UnplugSweep, MappedGenerationsLoseDataOnlyWhileTheTableIsWritten) {
    for (const int gen : {4, 5}) {
        SCOPED_TRACE(gen);
        const SweepTally t = run_sweep(plain_job(gen == 4 ? "IV" : "V", gen));
        EXPECT_GT(t.tried, 180u);
        expect_listed_new_entries_intact(t);
        // The FAT sector goes to a new physical sector: the old table keeps the old one.
        for (const SweepOutcome& o : t.outcomes) EXPECT_TRUE(!o.lost() || o.touched_table);
        expect_whole_after_one_recovery(t);
    }
}

TEST(UnplugSweep, MappedSystemReplacementKeepsTheOldSystemWhileTheOldTableIsOnTheCard) {
    // The same size in place, logically: every sector of the system software is rewritten,
    // and each must land away from the physical sector the card's table still names.
    for (const int gen : {4, 5}) {
        SCOPED_TRACE(gen);
        const std::string system = gen == 4 ? "OBDII" : "SYSTEM";
        SweepJob job{gen == 4 ? "IV system replaced" : "V system replaced",
                     gen,
                     {{"FORD", 4, 3}, {"VW", 7, 2}},
                     {{system, 4, "", "V2.00"}}};
        job.system_sectors = 4;
        job.system = system;
        const SweepTally t = run_sweep(job);
        EXPECT_GT(t.tried, 100u);
        expect_listed_new_entries_intact(t);
        for (const SweepOutcome& o : t.outcomes) EXPECT_TRUE(!o.lost() || o.touched_table);
        expect_whole_after_one_recovery(t);
    }
}

TEST(UnplugSweep, RemovalsAreWholeAfterOneRecoveryOnEveryGeneration) {
    // The window's removal programs the card at once: only the catalogue is written.
    const char* labels[] = {"I remove", "II remove", "III remove", "IV remove", "V remove"};
    for (int gen = 1; gen <= 5; ++gen) {
        SCOPED_TRACE(labels[gen - 1]);
        SweepJob job{labels[gen - 1], gen, {{"FORD", 2, 3}, {"VW", 5, 2}}, {}};
        job.removed = {"FORD"};
        const SweepTally t = run_sweep(job);
        EXPECT_GT(t.tried, 10u);
        expect_whole_after_one_recovery(t);
    }
}

TEST(UnplugSweep, MappedRemovalAndInstallInOneRunSpoilOnlyTheRemovedEntry) {
    // FORD's physical sectors are free at once and FIAT takes them, while the card's table
    // still lists FORD there: a cut may spoil FORD, which was going, but nothing kept.
    for (const int gen : {4, 5}) {
        SCOPED_TRACE(gen);
        SweepJob job = plain_job(gen == 4 ? "IV remove and install" : "V remove and install", gen);
        job.removed = {"FORD"};
        const SweepTally t = run_sweep(job);
        EXPECT_GT(t.tried, 100u);
        expect_listed_new_entries_intact(t);
        for (const SweepOutcome& o : t.outcomes) EXPECT_TRUE(!o.lost() || o.touched_table);
    }
}

}  // namespace
}  // namespace kadexa
