// The dry run's plan against the install itself: on a simulated generation III card the
// placement the install command makes (compactions included) is the one the plan predicted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/catalogue/install_plan.h"
#include "core/ui/list_rows.h"
#include "core/ui/loaded_items_plan.h"
#include "ui/install_fixture.h"

namespace kadexa {
namespace {

using test::fat_entry;
using test::InstallFixture;

// The plan for every IN row, from the function the dry run prints.
catalogue::InstallPlan plan_of(TForm_MAIN& f, bool answer) {
    ui::select_all(f.ListView_FAT_IN, true);
    return ui::plan_loaded_items(f, ui::selected_keys(f.ListView_FAT_IN), answer);
}

TEST(InstallPlanAgrees, ThePlacementsAndTheCompactionAreThoseThePlanShowed) {
    struct Case {
        std::vector<test::LoadedItem> items;
        bool answer;
        bool compacted;
        const char* why;
    };
    // The card starts with OBDII in sectors 0 to 1, A in 10 to 19 and B in 40 to 49. X (5) fits
    // the gap at 2; Y (30) is too long for the 20 sectors from 20 and goes to 50, ending before
    // 80. Up to then 2 + 10 + 10 + 5 + 30 = 57 sectors are used, so packing makes room for Z. An
    // OBDII of 20 sectors cannot stay in front of A, which starts at 10.
    const Case kCases[] = {
        {{{"X", 5}, {"Y", 30}}, true, false, "first fit into the gaps and after the last"},
        {{{"X", 5}, {"Y", 30}, {"Z", 0}}, true, true, "the third only after packing"},
        {{{"OBDII", 2, {}, "V9.00"}, {"A", 10}}, false, false, "both questions answered No"},
        {{{"OBDII", 20, {}, "V9.00"}, {"X", 3}}, true, true, "a larger system packs upwards"},
    };
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.why);
        InstallFixture f;
        TForm_MAIN& form = f.detect(3,
                                    [](std::uint32_t sectors) {
                                        return test::CardImageBuilder(sectors)
                                            .entry(fat_entry(2, "OBDII", 0, 2))
                                            .entry(fat_entry(2, "A", 10, 10))
                                            .entry(fat_entry(2, "B", 40, 10))
                                            .build();
                                    },
                                    {.Edition = 1});
        // The dialogs and the plan must get the same answer, or the two could take different
        // branches.
        f.dialogs.default_answer = k.answer ? BoxAnswer::Yes : BoxAnswer::No;
        // Size 0 stands for one sector more than is left after the last entry (ends at 80).
        std::vector<test::LoadedItem> items = k.items;
        // On a card of 128 sectors Z would become 49, one more than the 48 free from sector 80 on.
        for (test::LoadedItem& item : items)
            if (item.sectors == 0) item.sectors = form.Device_SectorCount - 79;
        f.load(items);
        // The plan must be made before the click: it reads the working catalogue and the free
        // space, which the install changes.
        const catalogue::InstallPlan plan = plan_of(form, k.answer);
        form.Button_InstallClick();

        // One item with moves is enough to count as a compaction. Checking it against the table
        // keeps a case from passing without taking its intended path.
        bool compacted = false;
        for (const catalogue::PlannedItem& p : plan.items) compacted |= !p.moves.empty();
        EXPECT_EQ(compacted, k.compacted);
        ASSERT_EQ(static_cast<std::size_t>(form.FatHeader_OUT.EntryCount), plan.slots.size());
        for (std::size_t s = 1; s <= plan.slots.size(); ++s) {
            SCOPED_TRACE(s);
            const KDX_FatData& made = form.FatData_OUT[s];
            const KDX_FatData& planned = plan.slots[s - 1];
            EXPECT_EQ(catalogue::fat_text(made.Name), catalogue::fat_text(planned.Name));
            EXPECT_EQ(catalogue::fat_text(made.Version), catalogue::fat_text(planned.Version));
            EXPECT_EQ(made.Start, planned.Start);
            EXPECT_EQ(made.Sectors, planned.Sectors);
        }
    }
}

}  // namespace
}  // namespace kadexa
