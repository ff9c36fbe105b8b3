// The station tab end to end: four kadexa-sim cards (III, IV, V, VI) found through the tab's
// buttons, files chosen in Qt's file dialog, an install on the selected rows and then on all,
// one card pulled part way: it fails with its fault code and the others finish. What each card
// holds afterwards is read back with kadexa-cli.
#include <gtest/gtest.h>

#include <QTabWidget>
#include <QTreeWidget>

#include "e2e/card_image_file.h"
#include "e2e/cli_catalogue_json.h"
#include "e2e/device_e2e.h"
#include "e2e/gui/window_session.h"
#include "e2e/software_files.h"
#include "support/card_image_builder.h"

namespace kadexa::e2e {
namespace {

struct Card {
    int generation;
    const char* name;
    const char* serial;
    std::uint32_t sectors;    // logical sectors of the catalogue
    std::uint16_t table = 0;  // mapped cards: the first sector of the table pair
    const char* system;       // null: a generation VI card, formatted
};
constexpr Card kCards[] = {
    {3, "Kadexa III", "00 00 00 31", 1024, 0, "OBDII"},
    {4, "Kadexa IV", "00 00 00 41", 14999, 15000, "OBDII"},
    {5, "Kadexa V", "00 00 00 51", 7968, 7998, "SYSTEM"},
    {6, "Kadexa VI", "00 00 00 61", 0, 0, nullptr},
};
constexpr std::size_t kPulled = 1;  // vanishes among the data packets of the second install

std::unique_ptr<SimCard> start_card(const test::TempDir& dir, const Card& c,
                                    std::vector<std::string> extra) {
    std::vector<std::string> args{"--gen", std::to_string(c.generation), "--serial", c.serial};
    if (c.system != nullptr) {
        const std::string image = dir.path() + "card" + std::to_string(c.generation) + ".img";
        test::CardImageBuilder b(c.sectors, c.table != 0);
        b.entry(test::fat_entry(2, c.system, 0, 2));
        if (c.table != 0) b.table_at(c.table, static_cast<std::uint16_t>(c.table + 1));
        if (!write_card_image(image, c.generation, b.build()).empty()) return nullptr;
        args.insert(args.end(), {"--image", image});
    }
    args.insert(args.end(), extra.begin(), extra.end());
    return std::make_unique<SimCard>(args);
}

std::string bn_file(const test::TempDir& dir, const char* name, std::size_t sectors,
                    std::uint8_t seed) {
    const std::string bin = dir.path() + name + ".bin", bn = dir.path() + name + ".bn";
    write_file(bin, software_image(name, sectors, seed));
    const CliResult encoded = run_cli({"bn", "encode", bin, bn});
    EXPECT_EQ(encoded.rc, 0) << encoded.err;
    return bn;
}

QTreeWidget* station_rows(WindowSession& s) {
    return qobject_cast<QTreeWidget*>(s.window->widget_for("ListView_Station"));
}

// The row of port, or null.
QTreeWidgetItem* row_of(WindowSession& s, const std::string& port) {
    QTreeWidget* tree = station_rows(s);
    for (int i = 0; tree && i < tree->topLevelItemCount(); ++i)
        if (tree->topLevelItem(i)->text(0).toStdString() == port) return tree->topLevelItem(i);
    return nullptr;
}

std::string state_of(WindowSession& s, const std::string& port) {
    QTreeWidgetItem* row = row_of(s, port);
    return row ? row->text(3).toStdString() : std::string();
}

bool ended(const std::string& state) {
    return state == "OK" || state == "Failed";
}

bool lists(const std::string& port, const std::string& name) {
    const nlohmann::json j = list_json(port);
    return entry_named(j, name) != nullptr;
}

TEST(StationTab, InstallsOnTheSelectedRowsThenOnAllWhileAPulledCardFailsAlone) {
    test::TempDir dir;
    std::vector<std::unique_ptr<SimCard>> cards;
    std::string ports;
    for (std::size_t i = 0; i < 4; ++i) {
        cards.push_back(start_card(dir, kCards[i],
                                   i == kPulled ? std::vector<std::string>{"--unplug-after", "150"}
                                                : std::vector<std::string>{}));
        ASSERT_TRUE(cards.back() && cards.back()->ready()) << kCards[i].name;
        ports += (i ? ":" : "") + cards.back()->link();
    }
    const std::string first = bn_file(dir, "BMW", 2, 0x10);
    const std::string second = bn_file(dir, "OPEL", 8, 0x80);

    auto session =
        std::make_unique<WindowSession>(ports, BuildSettings{.Edition = kEditionAutoUpdate});
    WindowSession& s = *session;
    s.open();
    auto* tabs = qobject_cast<QTabWidget*>(s.window->widget_for("PageControl_KDX"));
    ASSERT_NE(tabs, nullptr);
    int station_tab = -1;
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == QStringLiteral("Station")) station_tab = i;
    ASSERT_GE(station_tab, 0) << "edition 4 shows the station tab";
    tabs->setCurrentIndex(station_tab);

    // Every card answers the search: one row each, with nothing done yet.
    ASSERT_TRUE(s.pump_until([&] { return s.click("Button_Station_Find"); }, 20000));
    ASSERT_TRUE(s.pump_until([&] { return station_rows(s)->topLevelItemCount() == 4; }, 30000));
    for (const auto& c : cards) EXPECT_EQ(state_of(s, c->link()), "Waiting") << c->link();

    // The first file on the III and V rows only.
    s.boxes.expect(choose_files({first}));
    ASSERT_TRUE(s.click("Button_Station_Load"));
    ASSERT_TRUE(s.pump_until([&] { return s.boxes.done(); }, 10000));
    ASSERT_TRUE(s.pump_until(
        [&] { return s.text("Label_Station_Files").find("BMW.bn") != std::string::npos; }, 5000));
    row_of(s, cards[0]->link())->setSelected(true);
    row_of(s, cards[2]->link())->setSelected(true);
    ASSERT_TRUE(s.click("Button_Station_Install_Selected"));
    const auto selected_ended = [&] {
        return ended(state_of(s, cards[0]->link())) && ended(state_of(s, cards[2]->link())) &&
               s.form->Station_Run == nullptr;
    };
    ASSERT_TRUE(s.pump_until(selected_ended, 120000));
    EXPECT_EQ(state_of(s, cards[0]->link()), "OK");
    EXPECT_EQ(state_of(s, cards[2]->link()), "OK");
    EXPECT_EQ(state_of(s, cards[1]->link()), "Waiting") << "a row not selected is not touched";
    EXPECT_EQ(state_of(s, cards[3]->link()), "Waiting");

    // The second file on all four; the IV card goes away part way.
    s.boxes.expect(choose_files({second}));
    ASSERT_TRUE(s.click("Button_Station_Load"));
    ASSERT_TRUE(s.pump_until([&] { return s.boxes.done(); }, 10000));
    ASSERT_TRUE(s.pump_until([&] { return s.click("Button_Station_Install_All"); }, 5000));
    bool all_working_seen = false;
    const auto all_ended = [&] {
        bool all = s.form->Station_Run == nullptr;
        bool working = true;
        for (const auto& c : cards) {
            all = all && ended(state_of(s, c->link()));
            working = working && state_of(s, c->link()).rfind("Working", 0) == 0;
        }
        all_working_seen = all_working_seen || working;
        return all;
    };
    ASSERT_TRUE(s.pump_until(all_ended, 180000));
    EXPECT_TRUE(all_working_seen) << "the four cards work at the same time";
    s.shot("station_tab");
    EXPECT_TRUE(s.boxes.unexpected.empty()) << s.boxes.unexpected.front();

    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(kCards[i].name);
        QTreeWidgetItem* row = row_of(s, cards[i]->link());
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->text(1).toStdString(), kCards[i].name);
        EXPECT_EQ(row->text(2).toStdString(), kCards[i].serial);
        EXPECT_FALSE(row->text(5).isEmpty()) << "the time a card took";
        if (i == kPulled) {
            EXPECT_EQ(row->text(3).toStdString(), "Failed");
            EXPECT_FALSE(row->text(4).isEmpty()) << "its fault code";
            continue;
        }
        EXPECT_EQ(row->text(3).toStdString(), "OK");
        EXPECT_TRUE(row->text(4).isEmpty());
    }

    // The window lets its ports go; each card that finished holds what its rows installed.
    session.reset();
    for (std::size_t i = 0; i < 4; ++i) {
        if (i == kPulled) continue;
        SCOPED_TRACE(kCards[i].name);
        EXPECT_TRUE(lists(cards[i]->link(), "OPEL"));
        EXPECT_EQ(lists(cards[i]->link(), "BMW"), i == 0 || i == 2);
    }
}

}  // namespace
}  // namespace kadexa::e2e
