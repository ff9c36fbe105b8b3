// The one commit to the card, seen by a watcher: the steps of each job in order with the
// sectors they write, a watcher that stops a step, and the outcomes the commands report.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/app/message_ids.h"
#include "core/commands/commit_steps.h"
#include "support/bn2_builder.h"
#include "ui/install_fixture.h"

namespace kadexa {
namespace {

using commands::CardSector;
using commands::CommitJob;
using commands::CommitStep;
using test::fat_entry;
using test::InstallFixture;

// Both a box text and the status caption are compared with this one string. After a failed removal
// the caption differs (kRemoveFail), while the box still shows this text.
const std::string kProgramFail = "Program Fail!";

// Every call in order ("before data", "after tables", "equal"), the steps as they were
// announced, and a step it refuses or a thing it does once a step is written.
struct Watcher final : commands::CommitObserver {
    std::vector<std::string> calls;
    std::vector<CommitStep> steps;
    // The last job announced, copied on each before_step. It stays empty when no step was
    // announced, so the tests assert on it before they look inside.
    std::optional<CommitJob> job;
    std::string refuse;
    std::function<void(const CommitStep&)> after;

    // The call is recorded before the answer is given, so a refused step still stands last in
    // calls, with no "after" behind it.
    bool before_step(const CommitJob& j, const CommitStep& s) override {
        calls.push_back("before " + s.name);
        steps.push_back(s);
        job = j;
        return s.name != refuse;
    }
    // The hook runs once the step is on the card and recorded. A fault set up from here therefore
    // hits what follows the step and not the step itself.
    void after_step(const CommitJob&, const CommitStep& s) override {
        calls.push_back("after " + s.name);
        if (after) after(s);
    }
    void read_back_equal(const CommitJob&) override { calls.push_back("equal"); }
};

using Calls = std::vector<std::string>;
// The order for generations 1 to 5. On generation 6 the second step is named "tables" instead, so
// those tests spell out their own list.
const Calls kWholeInstall = {"before data", "after data", "before catalogue", "after catalogue",
                             "equal"};

// Number and addressing must both match: sector 1 reached through the map is not the same place as
// physical sector 1. The erase flag is not compared.
bool has(const std::vector<CardSector>& sectors, std::uint32_t s, bool physical) {
    for (const CardSector& c : sectors)
        if (c.sector == s && c.physical == physical) return true;
    return false;
}

// A card of generation gen holding only the system software, as the sweeps lay it out.
TForm_MAIN& system_card(InstallFixture& f, int gen, std::uint8_t edition = 2) {
    return f.detect(gen,
                    [gen](std::uint32_t sectors) {
                        // How many sectors the image gives to entries, the mapping pair lying
                        // beyond them on generations 4 and 5. A generation 4 card of 16384 sectors
                        // gets 14999, with the pair at 15000 and 15001. A generation 5 card of
                        // 8000 gets 7968, with the pair in its last two sectors, 7998 and 7999.
                        const std::uint32_t usable = gen == 4   ? (sectors == 16384 ? 14999 : 59999)
                                                     : gen == 5 ? sectors - 32
                                                                : sectors;
                        test::CardImageBuilder b(usable, gen >= 4);
                        b.entry(fat_entry(2, "OBDII", 0, 2));
                        if (gen == 4)
                            b.table_at(static_cast<std::uint16_t>(usable + 1),
                                       static_cast<std::uint16_t>(usable + 2));
                        if (gen == 5)
                            b.table_at(static_cast<std::uint16_t>(sectors - 2),
                                       static_cast<std::uint16_t>(sectors - 1));
                        return b.build();
                    },
                    {.Edition = edition});
}

// The form and the test share the watcher, so the test can read what the form's commits recorded.
// Its lists are never cleared: a second job on the same watcher adds to calls and steps but
// replaces job.
std::shared_ptr<Watcher> watch(TForm_MAIN& form) {
    auto w = std::make_shared<Watcher>();
    form.Commit_Observer = w;
    return w;
}

TEST(CommitToCard, AnInstallShowsTheWatcherItsDataThenItsCatalogueThenTheProofOnEachGeneration) {
    for (const int gen : {1, 2, 3, 4, 5}) {
        SCOPED_TRACE(gen);
        InstallFixture f;
        TForm_MAIN& form = system_card(f, gen);
        const auto w = watch(form);
        f.load({{"FORD", 2}});
        f.select(form.ListView_FAT_IN, {"FORD"});
        form.Button_InstallClick();
        EXPECT_EQ(f.dialogs.texts(), (std::vector<std::string>{"Program OK!"}));
        EXPECT_EQ(w->calls, kWholeInstall);
        ASSERT_TRUE(w->job);
        EXPECT_EQ(w->job->name, "install");
        EXPECT_EQ(w->job->card.serial, form.Device_SN_Text);
        EXPECT_EQ(w->job->card.generation, form.Device_Generation);
        EXPECT_EQ(w->job->card.sector_count, form.Device_SectorCount);
        // One entry gives one data step, and its two sectors are listed inside that step.
        ASSERT_EQ(w->job->data.size(), 1u);
        const bool mapped = gen >= 4;
        EXPECT_EQ(w->job->data[0].sectors.size(), 2u);
        for (const CardSector& s : w->job->data[0].sectors) {
            EXPECT_EQ(s.physical, !mapped) << "a mapped card's data go through its map";
            EXPECT_EQ(s.erase, gen <= 3) << "only I-III erase before they program";
        }
        const std::vector<CardSector>& cat = w->job->catalogue.sectors;
        // The FAT sector has number 1 on all five generations. Only the addressing differs:
        // physical on 1 to 3, through the map on 4 and 5.
        EXPECT_TRUE(has(cat, 1, !mapped)) << "the FAT sector";
        // Where there is no map, this asks only that the two numbers are not both listed as
        // physical sectors.
        EXPECT_EQ(has(cat, form.MapSector_A, true) && has(cat, form.MapSector_B, true), mapped)
            << "the mapping pair";
    }
}

TEST(CommitToCard, AGenerationSixInstallShowsItsUnitsThenItsTablesThenTheProof) {
    test::DeviceFixture f;
    f.card("COM1", 6);
    TForm_MAIN& form = f.detected("COM1", {.Edition = 2});
    // The checks below ask these tables which units hold data, so the detection must have read
    // them first.
    ASSERT_FALSE(form.KDX6_Tables.Dir.empty());
    const auto w = watch(form);
    // The entry starts where the loaded image ends now, counted in 65536-byte sectors, so this
    // must come before the resize. An image of 2 sectors gives start 2 and then grows to 5.
    KDX_FatData e =
        fat_entry(2, "BMW", static_cast<std::uint32_t>(form.Load_Image.size() / 65536), 3);
    form.Load_Image.resize(form.Load_Image.size() + 3 * 65536, 0x5A);
    // The count is raised before it is used as index because entries are numbered from 1.
    form.FatData_IN[static_cast<std::size_t>(++form.FatCount_IN)] = e;
    form.ItemFAT_IN();
    // Boxes shown up to here are dropped, so that the exact comparison below sees only those of
    // the install.
    f.dialogs.boxes.clear();
    form.Button_InstallClick();
    EXPECT_EQ(f.dialogs.texts(), (std::vector<std::string>{"Program OK!"}));
    EXPECT_EQ(w->calls,
              (Calls{"before data", "after data", "before tables", "after tables", "equal"}));
    ASSERT_TRUE(w->job);
    ASSERT_EQ(w->job->data.size(), 1u);
    EXPECT_EQ(w->job->data[0].sectors.size(), 3u);
    for (const CardSector& s : w->job->data[0].sectors)
        EXPECT_TRUE(form.KDX6_Tables.is_data_unit(s.sector)) << s.sector;
    // Without this check an empty table step would pass the loop below without testing a single
    // sector.
    ASSERT_FALSE(w->steps.back().sectors.empty());
    for (const CardSector& s : w->steps.back().sectors)
        EXPECT_FALSE(form.KDX6_Tables.is_data_unit(s.sector)) << "a table unit: " << s.sector;
}

TEST(CommitToCard, AStepTheWatcherRefusesIsNotWrittenAndTheCommitFails) {
    struct Case {
        const char* refuse;
        const char* why;
    };
    constexpr Case kCases[] = {
        {"data", "nothing reaches the card"},
        {"catalogue", "the data are written, the card keeps its old catalogue"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        InstallFixture f;
        TForm_MAIN& form = system_card(f, 3);
        // Taken from the simulated flash before the install. Generation 3 has no map, so block 1
        // is the FAT sector itself, and an equal block afterwards shows that the catalogue was not
        // touched.
        const test::Bytes old_fat = f.sim->cartridge().flash().read_block(1);
        const auto w = watch(form);
        w->refuse = c.refuse;
        f.load({{"FORD", 2}});
        f.select(form.ListView_FAT_IN, {"FORD"});
        form.Button_InstallClick();
        EXPECT_EQ(f.dialogs.texts(), (std::vector<std::string>{kProgramFail}));
        EXPECT_EQ(f.dialogs.beeps, 3);
        EXPECT_EQ(form.StaticText_Status1.caption, kProgramFail);
        EXPECT_EQ(w->calls.back(), std::string("before ") + c.refuse);
        EXPECT_EQ(f.sim->cartridge().flash().read_block(1), old_fat);
        // One line covers both cases: with "data" refused no block may have been written, with
        // "catalogue" refused the data blocks must be there.
        EXPECT_EQ(f.writes.blocks.empty(), std::string(c.refuse) == "data");
        EXPECT_TRUE(form.FatDirty) << "the catalogue is still owed to the card";
        // The busy mark has to be dropped on the failing path as well as after a success.
        EXPECT_FALSE(form.Operation_Busy);
    }
}

TEST(CommitToCard, EveryJobHasItsOwnNumber) {
    InstallFixture f;
    TForm_MAIN& form = system_card(f, 3);
    const auto w = watch(form);
    std::vector<std::uint64_t> numbers;
    for (const char* name : {"FORD", "VW"}) {
        f.load({{name, 1}});
        f.select(form.ListView_FAT_IN, {name});
        form.Button_InstallClick();
        ASSERT_TRUE(w->job);
        // Copied out inside the loop because the next install replaces w->job. The test asks only
        // that the numbers differ, not that they rise.
        numbers.push_back(w->job->number);
    }
    EXPECT_NE(numbers[0], numbers[1]);
}

// The card goes silent once the catalogue is written: the removal cannot read it again, and
// says so rather than "Remove OK!".
TEST(CommitToCard, ARemovalWhoseCatalogueDoesNotReadAgainIsReportedFailed) {
    InstallFixture f;
    TForm_MAIN& form = f.detect(5,
                                [](std::uint32_t) {
                                    // The generation 5 layout for 8000 sectors: 8000 - 32 = 7968
                                    // for entries and the pair at 7998 and 7999. FORD takes sector
                                    // 2, directly behind the two sectors of OBDII.
                                    return test::CardImageBuilder(7968, true)
                                        .entry(fat_entry(2, "OBDII", 0, 2))
                                        .entry(fat_entry(2, "FORD", 2, 1))
                                        .table_at(7998, 7999)
                                        .build();
                                },
                                {.Edition = 2});
    const auto w = watch(form);
    // From the end of the catalogue step the relay swallows every message. Were this done before
    // the step, the write itself would fail and the read-back would never be put to the test.
    w->after = [&](const CommitStep& s) {
        if (s.name == "catalogue") f.relay->swallow = [](const test::Bytes&) { return true; };
    };
    f.select(form.ListView_FAT_OUT, {"FORD"});
    f.dialogs.answers = {BoxAnswer::Yes};
    form.Button_DELClick();
    // The data step settles the released sectors' mapping.
    EXPECT_EQ(w->calls, (Calls{"before data", "after data", "before catalogue", "after catalogue"}))
        << "no proof";
    EXPECT_EQ(f.dialogs.beeps, 3);
    EXPECT_EQ(form.StaticText_Status1.caption, form.Message_Cache[msg::kRemoveFail]);
    // Only the last text is compared, since the question answered with Yes comes before it.
    EXPECT_EQ(f.dialogs.texts().back(), kProgramFail);
}

// Each test calls card() first, which plugs in and detects a generation 6 card. The other helpers
// work on the form it returns.
class Gen6Commit : public ::testing::Test {
protected:
    test::DeviceFixture f;

    TForm_MAIN& card(std::uint8_t edition) {
        f.card("COM1", 6);
        TForm_MAIN& form = f.detected("COM1", {.Edition = edition});
        // Only the boxes are cleared here, not the beeps. A test that counts beeps after an
        // earlier operation must take the difference.
        f.dialogs.boxes.clear();
        return form;
    }
    void load(TForm_MAIN& form, const char* name, std::uint32_t sectors) {
        const KDX_FatData e =
            fat_entry(2, name, static_cast<std::uint32_t>(form.Load_Image.size() / 65536), sectors);
        // The count is widened before the multiplication, because 65536 sectors times 65536 bytes
        // would already wrap to 0 in 32 bits.
        form.Load_Image.resize(form.Load_Image.size() + std::size_t{sectors} * 65536, 0x3C);
        form.FatData_IN[static_cast<std::size_t>(++form.FatCount_IN)] = e;
        form.ItemFAT_IN();
    }
    // Looks only at the catalogue in the form's memory, whose entries run from 1 to EntryCount. It
    // says nothing about what the card holds.
    static bool listed(const TForm_MAIN& form, const std::string& name) {
        for (std::int32_t s = 1; s <= form.FatHeader_OUT.EntryCount; ++s)
            if (catalogue::fat_text(form.FatData_OUT[static_cast<std::size_t>(s)].Name) == name)
                return true;
        return false;
    }
    // What the card's own tables list, read from it.
    bool card_lists(TForm_MAIN& form, const std::string& name) {
        // Both reads must come before listed(): an install may have placed the entry in memory
        // without writing it, and listed() alone would then find it. A failed read gives false.
        return form.KDX6_Read_alloc_table() && form.KDX6_Function_ReadFAT() && listed(form, name);
    }
};

// Before, the delete beeped once for success and showed no box when its tables failed.
TEST_F(Gen6Commit, ADeleteWhoseTablesAreNotWrittenBeepsThreeTimesAndSaysSo) {
    TForm_MAIN& form = card(2);
    load(form, "BMW", 1);
    form.Button_InstallClick();
    ASSERT_TRUE(listed(form, "BMW"));
    f.dialogs.boxes.clear();
    // The install above may have beeped already, so the delete is judged by the difference.
    const int beeps = f.dialogs.beeps;
    // This observer refuses nothing. It arms the fault just before the tables are written and lets
    // the step go on, so the failure comes from the card and not from a refusal.
    struct Cut final : commands::CommitObserver {
        sim::Cartridge* card;
        bool before_step(const CommitJob&, const CommitStep& s) override {
            if (s.name == "tables") card->arm_faults(test::unplug_after(1));
            return true;
        }
    };
    auto cut = std::make_shared<Cut>();
    // before_step uses the pointer without a check, so it is set before the observer is handed to
    // the form. The cartridge stays owned by the fixture.
    cut->card = &f.cards.front()->cartridge();
    // Attached only after the install, whose own "tables" step would otherwise be cut.
    form.Commit_Observer = cut;
    for (ListItem& row : form.ListView_FAT_OUT.items) row.selected = row.caption == "BMW";
    f.dialogs.answers = {BoxAnswer::Yes};
    form.Button_DELClick();
    EXPECT_EQ(f.dialogs.beeps - beeps, 3);
    EXPECT_EQ(form.StaticText_Status1.caption, form.Message_Cache[msg::kRemoveFail]);
    const std::vector<std::string> texts = f.dialogs.texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), kProgramFail), texts.end());
}

// Before, the R&D panel's Auto run programmed the data and left the tables unwritten.
TEST_F(Gen6Commit, TheRndAutoRunWritesTheTablesAfterTheData) {
    TForm_MAIN& form = card(1);
    load(form, "BMW", 2);
    form.Button_InstallClick();
    ASSERT_TRUE(listed(form, "BMW")) << "placed in memory";
    // Attached after the install, so that calls holds the Auto run alone.
    const auto w = watch(form);
    form.Button_AutoClick();
    EXPECT_EQ(f.dialogs.beeps, 1);
    EXPECT_EQ(w->calls,
              (Calls{"before data", "after data", "before tables", "after tables", "equal"}));
    EXPECT_TRUE(card_lists(form, "BMW"));
}

TEST_F(Gen6Commit, ABundleShowsEachEntryAsAStepThenTheTables) {
    TForm_MAIN& form = card(0);
    const auto w = watch(form);
    const std::string path = f.data.path() + "two.bn2";
    // Sizes on either side of a sector boundary: 100 bytes need one sector, and 65537 bytes, one
    // more than a sector, need two.
    const auto bytes =
        test::make_bn2({{.path = "Set\\A", .data = std::vector<std::uint8_t>(100, 1)},
                        {.path = "Set\\B", .data = std::vector<std::uint8_t>(65537, 2)}});
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before Program_BN2 opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(form.Program_BN2(path, 1));
    EXPECT_EQ(w->calls, (Calls{"before Set\\A", "after Set\\A", "before Set\\B", "after Set\\B",
                               "before tables", "after tables", "equal"}));
    ASSERT_TRUE(w->job);
    EXPECT_EQ(w->job->name, "bundle install");
    // Two entries and the tables. The assertion also guards the indexing below.
    ASSERT_EQ(w->steps.size(), 3u);
    EXPECT_EQ(w->steps[0].sectors.size(), 1u);
    EXPECT_EQ(w->steps[1].sectors.size(), 2u);
    EXPECT_EQ(f.dialogs.beeps, 0) << "its callers report";
}

}  // namespace
}  // namespace kadexa
