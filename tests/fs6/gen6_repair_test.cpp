// The repair of a generation-VI card whose allocation table is ahead of its intact directory
// (a cut between the two table writes): Re-Initialize rebuilds the table from the directory
// and clears nothing; the format is left for a card the rebuild cannot mend.
#include <gtest/gtest.h>

#include <memory>

#include "core/commands/commit_steps.h"
#include "core/fs6/fs6_texts.h"
#include "core/fs6/uat_rebuild.h"
#include "fs6/gen6_jobs.h"

namespace kadexa {
namespace {

using test::Gen6Card;
using test::Gen6Job;
using test::Gen6Replug;

// Drives the Re-Initialize button and the rebuild call on cards whose allocation table may
// disagree with their directory. A test installs the two old files on a Gen6Card, changes its
// flash where the case needs it, and then builds a Gen6Replug, which copies the changed blocks and
// detects the card afresh; a change made after that would not reach the copy. A format is
// recognised by its log line, so the log's length has to be taken before the click. Results are
// read from the boxes shown, the log, the tables in memory and the flash.
bool formatted_since(const TForm_MAIN& f, std::size_t lines) {
    return std::find(f.Memo1.lines.begin() + static_cast<std::ptrdiff_t>(lines),
                     f.Memo1.lines.end(), "Format_KDX6FS") != f.Memo1.lines.end();
}

// The install's allocation table on the card, its directory as before the install.
void cut_between_tables(Gen6Card& c) {
    // The directory fills units 0 to KDX6_N_dirTable - 1 and must be read before the install
    // overwrites it.
    std::vector<std::vector<std::uint8_t>> dir;
    for (std::uint32_t u = 0; u < c.form->KDX6_N_dirTable; ++u)
        dir.push_back(c.cartridge().flash().read_block(u));
    c.run(Gen6Job::install);
    // With the old directory back, the new files' units are still linked in the allocation table
    // but no entry names them, while the old files' chains still match.
    for (std::uint32_t u = 0; u < dir.size(); ++u) c.cartridge().flash().replace(u, 0, dir[u]);
}

TEST(Gen6Repair, ReInitializeRebuildsTheTableOfAnIntactDirectoryAndKeepsEveryFile) {
    Gen6Card c;
    c.install_old();
    cut_between_tables(c);
    Gen6Replug r(c);
    TForm_MAIN& f = *r.form;
    ASSERT_TRUE(f.Device_Connected);
    EXPECT_TRUE(r.shown(fs6::fat_bad_text(0))) << "the free chain disagrees with the root";
    EXPECT_TRUE(fs6::rebuild_repairs(f.KDX6_Tables));

    // The boxes of the detection are dropped, so the checks below see only what the click showed.
    r.g.dialogs.boxes.clear();
    r.g.dialogs.answers = {BoxAnswer::Yes};
    const std::size_t lines = f.Memo1.lines.size();
    f.Button_ReInitializeClick();
    EXPECT_TRUE(r.shown(fs6::kRebuildQuestion));
    EXPECT_FALSE(r.shown(fs6::kReInitializeQuestion)) << "no format was offered";
    EXPECT_FALSE(formatted_since(f, lines));
    EXPECT_TRUE(f.Main_Window.enabled);
    EXPECT_TRUE(r.sound());
    EXPECT_EQ(r.old_intact(), 2u);
    // rfind from position 0 can match at the start alone, so a result of 0 means the caption
    // begins with this text.
    EXPECT_EQ(f.StaticText_Status2.caption.rfind("File allocation table rebuilt", 0), 0u)
        << f.StaticText_Status2.caption;

    // The card takes installs again.
    r.g.dialogs.default_answer = BoxAnswer::Yes;
    // The cut install had written this same file; the restored directory has no entry for it, so
    // it can be listed again only through a new install.
    const test::Gen6File fiat{"Asia", "FIAT", 3, 0x13};
    // Start unit 0 fits because Load_Image is replaced below and then holds this file alone.
    KDX_FatData e = test::fat_entry(2, fiat.name, 0, fiat.units, fiat.folder, "V1");
    const auto data = test::gen6_pattern(fiat.units * test::kGen6Unit, fiat.seed);
    f.Load_Image.assign(data.begin(), data.end());
    f.FatData_IN[static_cast<std::size_t>(++f.FatCount_IN)] = e;
    f.ItemFAT_IN();
    f.Button_InstallClick();
    EXPECT_EQ(f.StaticText_Status1.caption, f.Message_Cache[35]) << f.Memo1.lines.back();
    EXPECT_TRUE(r.intact(fiat));
    EXPECT_TRUE(r.sound());
    EXPECT_EQ(r.old_intact(), 2u);
}

TEST(Gen6Repair, TheFormatStaysForASoundCardAndForARebuildDeclined) {
    struct Case {
        bool cut;
        std::deque<BoxAnswer> answers;
        bool rebuild_asked;
        const char* why;
    };
    // Answers are taken in order: the cut card needs a No for the rebuild ahead of the two Yes
    // answers for the format, while the sound card is not asked about a rebuild.
    const Case cases[] = {
        {false, {BoxAnswer::Yes, BoxAnswer::Yes}, false, "a sound card: Re-Initialize formats"},
        {true,
         {BoxAnswer::No, BoxAnswer::Yes, BoxAnswer::Yes},
         true,
         "the rebuild declined: the format question follows"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.why);
        Gen6Card c;
        c.install_old();
        if (k.cut) cut_between_tables(c);
        Gen6Replug r(c);
        TForm_MAIN& f = *r.form;
        r.g.dialogs.boxes.clear();
        r.g.dialogs.answers = k.answers;
        const std::size_t lines = f.Memo1.lines.size();
        f.Button_ReInitializeClick();
        EXPECT_EQ(r.shown(fs6::kRebuildQuestion), k.rebuild_asked);
        EXPECT_TRUE(r.shown(fs6::kReInitializeQuestion));
        EXPECT_TRUE(formatted_since(f, lines));
        EXPECT_TRUE(r.sound());
        EXPECT_EQ(r.old_intact(), 0u);
    }
}

// The rebuild is a commit to the card: its watcher sees the table step, and one that stops it
// (a card with an unfinished recovery record) leaves the card as it was.
TEST(Gen6Repair, TheRebuildGoesThroughTheCommitsWatcherWhichCanStopIt) {
    struct Stopper final : commands::CommitObserver {
        std::vector<std::string> steps;
        bool stop = false;
        bool before_step(const commands::CommitJob& job, const commands::CommitStep& s) override {
            // The step is recorded before the verdict, so a stopped rebuild leaves the same single
            // entry as a completed one.
            steps.push_back(job.name + ": " + s.name);
            return !stop;
        }
    };
    for (const bool stop : {true, false}) {
        SCOPED_TRACE(stop ? "stopped" : "let through");
        Gen6Card c;
        c.install_old();
        cut_between_tables(c);
        Gen6Replug r(c);
        TForm_MAIN& f = *r.form;
        auto watcher = std::make_shared<Stopper>();
        watcher->stop = stop;
        f.Commit_Observer = watcher;
        // The allocation table takes the card's last T units, so this is its first one; with T = 1
        // it is unit N - 1.
        const std::uint32_t k = f.KDX6_Tables.N - f.KDX6_Tables.T();
        const auto before = r.flash().read_block(k);
        EXPECT_EQ(f.KDX6_Rebuild_alloc_table(), !stop);
        EXPECT_EQ(watcher->steps, std::vector<std::string>{"allocation table rebuild: tables"});
        EXPECT_EQ(r.flash().read_block(k) == before, stop);
        EXPECT_EQ(r.sound(), !stop);
        // The old files read whole even when the rebuild is stopped, since the install's table
        // kept their links and the directory is the old one.
        EXPECT_EQ(r.old_intact(), 2u);
    }
}

// A table the rebuild cannot take (a file's chain runs past the card) is left as it is.
TEST(Gen6Repair, ATableTheDirectoryDoesNotExplainIsNotRebuilt) {
    Gen6Card c;
    c.install_old();
    const fs6::Tables& t = c.form->KDX6_Tables;
    // VW is the old file with 3 units (FORD has 2), so the count identifies it; 0 stands for not
    // found.
    const std::uint32_t vw = [&] {
        for (std::uint32_t id = 0; id < t.M(); ++id)
            if (fs6::kind_of(t.Dir[id]) == fs6::kFile && t.Dir[id].UnitCount == 3) return id;
        return 0u;
    }();
    ASSERT_NE(vw, 0u);
    const std::uint32_t first = t.Dir[vw].FirstUnit;
    const std::uint32_t k = t.N - t.T();
    auto uat = c.cartridge().flash().read_block(k);
    // An entry takes 4 bytes, so the one for unit 10 would lie at bytes 40 to 43. Four equal bytes
    // read as 0xFEFEFEFE in either byte order, a link far past the card.
    for (int i = 0; i < 4; ++i) uat[4 * first + static_cast<std::size_t>(i)] = 0xFE;
    c.cartridge().flash().replace(k, 0, uat);
    Gen6Replug r(c);
    TForm_MAIN& f = *r.form;
    EXPECT_FALSE(fs6::rebuild_repairs(f.KDX6_Tables));
    // A copy, not a reference, because the refused call must leave the table in memory unchanged
    // as well as the one on flash.
    const std::vector<std::uint32_t> before = f.KDX6_Tables.UnitAllocTable;
    EXPECT_FALSE(f.KDX6_Rebuild_alloc_table());
    EXPECT_EQ(f.StaticText_Status2.caption.rfind("The file allocation table cannot be rebuilt", 0),
              0u)
        << f.StaticText_Status2.caption;
    EXPECT_EQ(f.KDX6_Tables.UnitAllocTable, before);
    EXPECT_EQ(r.flash().read_block(k), uat) << "nothing written";
}

}  // namespace
}  // namespace kadexa
