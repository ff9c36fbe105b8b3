// The station tab's handlers in a headless window against four kadexa-sim cards on ptys: the
// cards found, one file installed on all at once, each in a window of its own on a thread of
// its own, the rows taken from the copies posted to the window's loop. Under ThreadSanitizer
// (scripts/test-threads) this is the tab's check for races.
#include <gtest/gtest.h>

#include "card_image_file.h"
#include "cli_catalogue_json.h"
#include "device_e2e.h"
#include "software_files.h"
#include "support/card_image_builder.h"

namespace kadexa::e2e {
namespace {

struct Card {
    int generation;
    const char* name;
    const char* serial;  // each card its own, as each keeps its own recovery record
    std::uint32_t sectors;
    std::uint16_t table;
};
constexpr Card kCards[] = {
    {3, "Kadexa III", "00 00 03 31", 1024, 0},
    {4, "Kadexa IV", "00 00 03 41", 14999, 15000},
    {5, "Kadexa V", "00 00 03 51", 7968, 7998},
    {6, "Kadexa VI", "00 00 03 61", 0, 0},  // formatted by the simulator
};

TEST(StationWindow, InstallsOnFourCardsAtOnceFromTheTabsHandlers) {
    test::TempDir dir;
    std::vector<std::unique_ptr<SimCard>> cards;
    std::string ports;
    for (const Card& c : kCards) {
        std::vector<std::string> args{"--gen", std::to_string(c.generation), "--serial", c.serial};
        if (c.generation != 6) {
            const std::string image = dir.path() + "card" + std::to_string(c.generation) + ".img";
            test::CardImageBuilder b(c.sectors, c.table != 0);
            b.entry(test::fat_entry(2, c.generation == 5 ? "SYSTEM" : "OBDII", 0, 2));
            if (c.table != 0) b.table_at(c.table, static_cast<std::uint16_t>(c.table + 1));
            ASSERT_TRUE(write_card_image(image, c.generation, b.build()).empty());
            args.insert(args.end(), {"--image", image});
        }
        cards.push_back(std::make_unique<SimCard>(args));
        ASSERT_TRUE(cards.back()->ready()) << c.name;
        ports += (ports.empty() ? "" : ":") + cards.back()->link();
    }
    const std::string bin = dir.path() + "AUDI.bin", bn = dir.path() + "AUDI.bn";
    write_file(bin, software_image("AUDI", 3, 0x30));
    ASSERT_EQ(run_cli({"bn", "encode", bin, bn}).rc, 0);

    {
        RealWindow w(ports, {.Edition = kEditionAutoUpdate});
        TForm_MAIN& f = *w.form;
        f.Button_Station_FindClick();
        ASSERT_EQ(f.ListView_Station.items.size(), 4u);
        w.dialogs.files.push_back(OpenFileResult{{bn}, 1});
        f.Button_Station_LoadClick();
        ASSERT_TRUE(f.Button_Station_Install_All.enabled);
        f.Button_Station_Install_AllClick();
        EXPECT_FALSE(f.Button_Station_Find.enabled) << "the tab waits for the run";
        ASSERT_TRUE(w.pump_until([&] { return f.Station_Run == nullptr; }, 180000));
        for (std::size_t i = 0; i < 4; ++i) {
            const ListItem& row = f.ListView_Station.items[i];
            SCOPED_TRACE(row.caption);
            ASSERT_EQ(row.sub_items.size(), 5u);
            EXPECT_EQ(row.sub_items[2], "OK") << row.sub_items[3];
            EXPECT_EQ(row.sub_items[3], "");
        }
        EXPECT_TRUE(f.Button_Station_Install_All.enabled);
        EXPECT_FALSE(f.Operation_Busy);
    }
    for (const auto& c : cards)
        EXPECT_NE(entry_named(list_json(c->link()), "AUDI"), nullptr) << c->link();
}

}  // namespace
}  // namespace kadexa::e2e
