// A catalogue that could not be read is unknown, not empty: a byte changed on the line while
// a table copy is read is read again; a card whose table no read gives takes no install and
// no removal (a re-read is offered); an install that places nothing writes nothing.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/install_fixture.h"

namespace kadexa {
namespace {

using test::CardImageBuilder;
using test::fat_entry;
using test::InstallFixture;

// The sweep's cards: generation IV (14999 sectors, its table at 15000/15001) or V (7968
// sectors, the table in the highest pair 7998/7999), with FORD in 2..4.
struct MappedCard {
    int gen;
    std::uint16_t a, b;
    std::uint32_t sectors;
};
constexpr MappedCard kMapped[] = {{4, 15000, 15001, 14999}, {5, 7998, 7999, 7968}};

test::CardBlocks mapped_blocks(const MappedCard& m) {
    return CardImageBuilder(m.sectors, true)
        .entry(fat_entry(2, "OBDII", 0, 2))
        .entry(fat_entry(2, "FORD", 2, 3))
        .table_at(m.a, m.b)
        .build();
}

TForm_MAIN& detect_mapped(InstallFixture& f, const MappedCard& m, sim::Config config = {},
                          const std::function<void(sim::SparseStore&)>& spoil = {}) {
    config.generation = m.gen;
    f.cards.push_back(std::make_unique<test::SimPeer>(config));
    f.sim = f.cards.back().get();
    test::load_card_image(f.sim->cartridge().flash(), mapped_blocks(m));
    if (spoil) spoil(f.sim->cartridge().flash());
    f.relay = std::make_unique<test::Relay>(*f.sim);
    f.bus.attach("COM1", f.relay.get());
    TForm_MAIN& form = f.detected("COM1", {.Edition = 2});
    f.sim->cartridge().flash().set_backing(&f.writes);
    return form;
}

bool shown(const InstallFixture& f, const std::string& part) {
    for (const std::string& text : f.dialogs.texts())
        if (text.find(part) != std::string::npos) return true;
    return false;
}

TEST(UnknownCatalogue, AByteFlippedWhileTheTableIsReadIsReadAgainAndTheCatalogueKept) {
    for (const MappedCard& m : kMapped) {
        SCOPED_TRACE(m.gen);
        InstallFixture f;
        sim::Config config;
        // On IV the first blocks read are the table's; on V the lower pairs' second
        // sectors come first, erased, one read each: the ninth pull of the highest copy.
        config.faults.corrupt_block = m.gen == 4 ? 8 : 3 * 16 + 8;
        TForm_MAIN& form = detect_mapped(f, m, config);
        EXPECT_FALSE(form.Catalogue_Unknown);
        EXPECT_EQ(form.MapSector_A, m.a);
        f.load({{"FIAT", 2}});
        form.Button1Click();
        ASSERT_EQ(form.StaticText_Status1.caption, "Program OK!");
        EXPECT_EQ(f.out_names(), (std::vector<std::string>{"OBDII", "FORD", "FIAT"}));
    }
}

TEST(UnknownCatalogue, ATableCopyDamagedOnTheCardTakesNoInstallAndNoRemoval) {
    for (const MappedCard& m : kMapped) {
        SCOPED_TRACE(m.gen);
        InstallFixture f;
        TForm_MAIN& form = detect_mapped(f, m, {}, [&](sim::SparseStore& flash) {
            test::Bytes a = flash.read_block(m.a);
            a[100] ^= 0x10;  // copy A's first sector, on the card itself
            flash.replace(m.a, 0, a);
        });
        EXPECT_TRUE(form.Catalogue_Unknown);
        f.load({{"FIAT", 2}});
        f.dialogs.default_answer = BoxAnswer::Yes;  // read again: still unknown
        form.Button1Click();
        EXPECT_TRUE(shown(f, "The card's catalogue could not be read")) << f.dialogs.texts()[0];
        EXPECT_TRUE(shown(f, "Read the card again?"));
        EXPECT_TRUE(f.writes.blocks.empty()) << "neither a fresh table nor an empty FAT";
        EXPECT_NE(form.StaticText_Status1.caption, "Program OK!");

        f.dialogs.default_answer = BoxAnswer::No;
        form.Button_DELClick();
        EXPECT_TRUE(shown(f, "nothing is removed"));
        EXPECT_TRUE(f.writes.blocks.empty());
    }
}

TEST(UnknownCatalogue, AnErasedTableIsABlankCardNotAnUnknownOne) {
    InstallFixture f;
    f.cards.push_back(std::make_unique<test::SimPeer>([] {
        sim::Config c;
        c.generation = 4;
        return c;
    }()));
    f.sim = f.cards.back().get();
    f.bus.attach("COM1", f.sim);
    TForm_MAIN& form = f.detected("COM1", {.Edition = 2});
    EXPECT_FALSE(form.Catalogue_Unknown);
    EXPECT_TRUE(f.memo1_has("MAPPING TABLE not exist"));
    EXPECT_EQ(form.FatHeader_OUT.EntryCount, 0);
}

TEST(UnknownCatalogue, AnInstallThatPlacesNothingWritesNothing) {
    struct Case {
        int gen;
        bool on_card;
        const char* why;
    };
    constexpr Case cases[] = {
        {4, true, "FORD is on the card already and the question is answered no"},
        {3, false, "no system software on the card: nothing can be placed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        InstallFixture f;
        TForm_MAIN& form =
            f.detect(c.gen,
                     [&](std::uint32_t sectors) {
                         CardImageBuilder b(c.gen == 4 ? 14999 : sectors, c.gen == 4);
                         if (c.on_card)
                             b.entry(fat_entry(2, "OBDII", 0, 2)).entry(fat_entry(2, "FORD", 2, 3));
                         if (c.gen == 4) b.table_at(15000, 15001);
                         return b.build();
                     },
                     {.Edition = 2});
        ASSERT_FALSE(form.Catalogue_Unknown);
        f.load({{"FORD", 3}});
        f.dialogs.default_answer = BoxAnswer::No;
        form.Button1Click();
        EXPECT_FALSE(form.Install_Placed(0));
        EXPECT_TRUE(f.writes.blocks.empty()) << "neither the FAT nor the table pair rewritten";
        EXPECT_NE(form.StaticText_Status1.caption, "Program OK!");
    }
}

}  // namespace
}  // namespace kadexa
