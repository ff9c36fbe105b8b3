// The card map under the card's software list, on simulated cards detected in the window: a
// generation I card, a generation III card whose loaded software needs a compaction first
// (the moves and the write drawn in before Install), a generation V card with its table
// copies on top, and a generation VI card with a chain in two stretches; a screenshot of each.
// The card map's header before Qt's: it names fields "slots", a Qt keyword.
// clang-format off
#include "core/catalogue/card_map.h"
#include "gui/card_map_strip.h"
// clang-format on

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTreeWidget>
#include <string>
#include <vector>

#include "core/fs6/nodes.h"
#include "device/device_fixture.h"
#include "gui/main_window.h"
#include "support/card_image_builder.h"
#include "support/card_map_checks.h"
#include "support/gen6_card.h"

namespace kadexa::test {
namespace {

using catalogue::MapKind;

// The window, and the card's list with its strip whole (the window may scroll it out).
void save_screenshots(gui::KadexaWindow& window, const std::string& name) {
    const QString dir = QStringLiteral(KADEXA_BINARY_DIR "/screenshots/");
    QDir().mkpath(dir);
    const QPixmap shot = window.grab();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(dir + QString::fromStdString(name + ".png")));
    const QPixmap panel = window.widget_for("ListView_FAT_OUT")->parentWidget()->grab();
    EXPECT_TRUE(panel.save(dir + QString::fromStdString(name + "_list.png")));
}

// The window over a card already attached to dev, detected as a person plugs it in.
struct DetectedWindow {
    TForm_MAIN& form;
    gui::KadexaWindow window;
    explicit DetectedWindow(DeviceFixture& dev, std::uint8_t edition = 1)
        : form(dev.window("COM1", {.Edition = edition})), window(form) {
        window.open();
        detected = form.Function_Detect();
        settle();
    }
    void settle() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            window.refresh();
        }
    }
    gui::CardMapStrip* strip() const {
        return window.findChild<gui::CardMapStrip*>();
    }
    bool detected = false;
};

std::vector<MapKind> kinds(const catalogue::CardMap& m) {
    std::vector<MapKind> k;
    for (const catalogue::MapRun& r : m.runs) k.push_back(r.kind);
    return k;
}

sim::Config config(std::optional<std::uint8_t> type, std::optional<std::uint32_t> units) {
    sim::Config c;
    c.type = type;
    c.units = units;
    return c;
}

void load_into_in(TForm_MAIN& form, const std::vector<KDX_FatData>& loaded) {
    form.FatCount_IN = static_cast<std::int32_t>(loaded.size());
    form.FatData_IN.assign(loaded);
    form.ItemFAT_IN();
}

TEST(CardMapStrip, FirstGenerationCardUnderItsList) {
    DeviceFixture dev;
    CardImageBuilder card(128);
    for (const KDX_FatData& e :
         {fat_entry(2, "OBDII", 0, 8, {}, "91V4.00"), fat_entry(2, "BMW", 8, 30, "Europe", "V3.20"),
          fat_entry(2, "FORD", 50, 20, "America", "V5.00"),
          fat_entry(2, "HONDA", 70, 10, "Asia", "V2.30")})
        card.entry(e);
    load_card_image(dev.card("COM1", 1).cartridge().flash(), card.build());
    DetectedWindow w(dev);
    ASSERT_TRUE(w.detected);
    gui::CardMapStrip* strip = w.strip();
    ASSERT_NE(strip, nullptr);
    const catalogue::CardMap& m = strip->map();
    expect_covers_once(m);
    EXPECT_EQ(m.sectors, 128u);
    EXPECT_EQ(kinds(m), (std::vector<MapKind>{MapKind::System, MapKind::Catalogue, MapKind::System,
                                              MapKind::Entry, MapKind::Free, MapKind::Entry,
                                              MapKind::Entry, MapKind::Free}));
    const QWidget* list = w.window.widget_for("ListView_FAT_OUT");
    EXPECT_EQ(strip->width(), list->width()) << "the strip is the width of the list";
    EXPECT_EQ(strip->x(), list->x());
    EXPECT_EQ(strip->y(), list->geometry().bottom() + 1) << "right under it";
    // Hovering the middle of the strip names BMW (sectors 8-37 of 128).
    const catalogue::MapRun* under = strip->run_at(strip->width() * 20 / 128);
    ASSERT_NE(under, nullptr);
    EXPECT_EQ(under->name, "BMW V3.20");
    save_screenshots(w.window, "card_map_gen1");
}

TEST(CardMapStrip, ThirdGenerationShowsThePlannedCompactionBeforeInstall) {
    DeviceFixture dev;
    CardImageBuilder card(256);
    card.entry(fat_entry(2, "OBDII", 0, 8, {}, "91V4.00"));
    for (std::uint32_t k = 1; k <= 6; ++k)
        card.entry(fat_entry(2, "E" + std::to_string(k), 36 * k, 12, "Europe", "V1.00"));
    load_card_image(dev.card("COM1", 3, config(0x84, std::nullopt)).cartridge().flash(),
                    card.build());
    DetectedWindow w(dev);
    ASSERT_TRUE(w.detected);
    gui::CardMapStrip* strip = w.strip();
    ASSERT_NE(strip, nullptr);
    EXPECT_TRUE(strip->map().moves.empty());

    // 100 sectors fit in no gap of 24 (nor the 40 at the end), but in the 176 packed.
    load_into_in(w.form, {fat_entry(2, "TOYOTA", 0, 100, "Asia\\Japan", "V2.00")});
    w.settle();
    const catalogue::CardMap& m = strip->map();
    expect_covers_once(m);
    ASSERT_EQ(m.moves.size(), 6u);
    EXPECT_EQ(m.moves[0], (catalogue::EntryMove{36, 8, 12}));
    std::uint32_t moved = 0, planned = 0;
    for (const catalogue::MapRun& r : m.runs) {
        if (r.kind == MapKind::Moved) moved += r.sectors;
        if (r.kind == MapKind::Planned) {
            planned += r.sectors;
            EXPECT_EQ(r.start, 80u);
            EXPECT_EQ(r.name, "TOYOTA V2.00");
        }
    }
    EXPECT_EQ(moved, 72u);
    EXPECT_EQ(planned, 100u);
    EXPECT_EQ(w.form.FatHeader_OUT.EntryCount, 7) << "the map plans; nothing is placed yet";
    save_screenshots(w.window, "card_map_gen3_compaction");
}

TEST(CardMapStrip, FifthGenerationKeepsItsTableCopiesOnTop) {
    DeviceFixture dev;
    CardImageBuilder card(168, true);
    for (const KDX_FatData& e : {fat_entry(2, "SYSTEM", 0, 4), fat_entry(2, "BENZ", 10, 30),
                                 fat_entry(2, "TOYOTA", 60, 20), fat_entry(2, "VW", 120, 40)})
        card.entry(e);
    card.table_at(192, 193);
    load_card_image(dev.card("COM1", 5, config(std::nullopt, 200)).cartridge().flash(),
                    card.build());
    DetectedWindow w(dev);
    ASSERT_TRUE(w.detected);
    const catalogue::CardMap& m = w.strip()->map();
    expect_covers_once(m);
    EXPECT_EQ(m.sectors, 200u);
    ASSERT_FALSE(m.runs.empty());
    EXPECT_EQ(m.runs.back().kind, MapKind::Table);
    EXPECT_EQ(m.runs.back().start, 168u);
    save_screenshots(w.window, "card_map_gen5");
}

TEST(CardMapStrip, SixthGenerationChainsInStretches) {
    DeviceFixture dev;
    fs6::Tables t = formatted_gen6_tables(2000);
    const auto make = [&](const char* dir, const char* name, std::uint16_t units) {
        fs6::KDX6_FILE_OP op;
        op.UnitCount = units;
        op.FileName = name;
        op.DirPath = dir;
        const fs6::CreateOutcome out = fs6::KDX6_Create_file(t, op, 2);
        EXPECT_TRUE(out.ok) << t.fault;
        return out.id;
    };
    const std::uint32_t audi = make("Europe", "AUDI\nV2.00", 300);
    make("Europe", "BMW\nV3.00", 400);
    ASSERT_EQ(fs6::KDX6_Delete_Node_By_ID(t, audi), fs6::Deleted::ok);
    make("America", "FORD\nV5.00", 500);  // the units AUDI left, then more after BMW
    format_gen6(dev.card("COM1", 6, config(std::nullopt, 2000), true).cartridge(), t);
    DetectedWindow w(dev);
    ASSERT_TRUE(w.detected);
    const catalogue::CardMap& m = w.strip()->map();
    expect_covers_once(m);
    EXPECT_EQ(m.sectors, 2000u);
    std::vector<std::uint32_t> ford_stretches;
    for (const catalogue::MapRun& r : m.runs)
        if (r.name == "FORD V5.00") ford_stretches.push_back(r.sectors);
    EXPECT_EQ(ford_stretches.size(), 2u) << "one chain in two stretches";
    EXPECT_EQ(m.runs.front().kind, MapKind::Catalogue);
    EXPECT_EQ(m.runs.back().kind, MapKind::Table);
    save_screenshots(w.window, "card_map_gen6");
}

}  // namespace
}  // namespace kadexa::test
