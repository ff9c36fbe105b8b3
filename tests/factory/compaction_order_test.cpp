// The programming run of a compaction follows its chunk plan: every entry is carried before
// anything overwrites its old sectors, so a cut leaves each old sector's content on the card.
#include <gtest/gtest.h>

#include <map>

#include "support/card_image_builder.h"
#include "ui/install_fixture.h"

namespace kadexa {
namespace {

using test::CardImageBuilder;
using test::fat_entry;

// A larger system software on generation II: FORD (2-4) and VW (5-6) are packed against the
// card's end first, then the system takes sectors 0-3 over FORD's old place.
TEST(CompactionOrder, AnUpwardCompactionCarriesTheEntriesBeforeTheSystemOverwritesThem) {
    test::InstallFixture f;
    TForm_MAIN& form = f.detect(2, [](std::uint32_t sectors) {
        return CardImageBuilder(sectors)
            .entry(fat_entry(2, "OBDII", 0, 2))
            .entry(fat_entry(2, "FORD", 2, 3))
            .entry(fat_entry(2, "VW", 5, 2))
            .build();
    });
    f.load({{"OBDII", 4, "", "V2.00"}});
    f.dialogs.default_answer = BoxAnswer::Yes;
    form.Button1Click();
    ASSERT_EQ(form.StaticText_Status1.caption, form.Message_Cache[35]) << form.Memo1.lines.back();

    ASSERT_TRUE(form.Function_ReadFAT());
    std::map<std::string, std::uint32_t> now;
    for (std::int32_t s = 1; s <= form.FatHeader_CARD.EntryCount; ++s) {
        const KDX_FatData& e = form.FatData_CARD[static_cast<std::size_t>(s)];
        now[catalogue::fat_text(e.Name)] = e.Start;
    }
    ASSERT_GT(now["VW"], now["FORD"]);
    ASSERT_GT(now["FORD"], 6u) << "both carried up";
    struct Old {
        const char* name;
        std::uint32_t start, sectors;
    };
    for (const Old& o : {Old{"FORD", 2, 3}, Old{"VW", 5, 2}})
        for (std::uint32_t k = 0; k < o.sectors; ++k) {
            SCOPED_TRACE(std::string(o.name) + " sector " + std::to_string(k));
            const auto copy = f.writes.first(now[o.name] + k);
            ASSERT_TRUE(copy.has_value());
            const auto over = f.writes.first(o.start + k);
            if (over) {
                EXPECT_LT(*copy, *over) << "carried before its old sector is overwritten";
            }
            EXPECT_EQ(f.sector(now[o.name] + k), CardImageBuilder::pattern(o.start + k));
        }
    EXPECT_TRUE(form.Compaction_Chunks.empty()) << "the plan ends with its run";
}

// The plan the run followed names what each chunk destroys: here nothing, the entries going
// to free sectors at the card's end, while the system's own sectors are no chunk.
TEST(CompactionOrder, TheWindowHoldsThePlanUntilTheRunAndGenerationThreeKeepsOnlyMovesDown) {
    struct Case {
        int gen;
        bool kept;
        const char* why;
    };
    const Case cases[] = {
        {2, true, "generation II programs in the plan's order"},
        {3, false, "generation III programs from the bottom: an upward plan is not kept"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        test::InstallFixture f;
        TForm_MAIN& form = f.detect(c.gen, [](std::uint32_t sectors) {
            return CardImageBuilder(sectors)
                .entry(fat_entry(2, "OBDII", 0, 2))
                .entry(fat_entry(2, "FORD", 2, 3))
                .entry(fat_entry(2, "VW", 5, 2))
                .build();
        });
        f.load({{"OBDII", 4, "", "V2.00"}});
        f.dialogs.default_answer = BoxAnswer::Yes;
        form.Start_Fresh_Run();
        const std::uint16_t slots[] = {1};
        ASSERT_TRUE(form.Function_FATADD(slots));
        ASSERT_EQ(form.Compaction_Chunks.empty(), !c.kept);
        for (const catalogue::MoveChunk& ch : form.Compaction_Chunks) {
            EXPECT_GT(ch.move.to, ch.move.from);
            EXPECT_TRUE(ch.destroys.empty());
        }
    }
}

}  // namespace
}  // namespace kadexa
