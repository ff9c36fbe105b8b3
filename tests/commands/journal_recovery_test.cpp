// Recovery after a cut install on the in-process simulator: the replugged card's window asks,
// then completes or puts back; a No keeps the record and refuses writes; a record whose card
// was changed since is discarded unapplied; a damaged record is shown and never applied.
#include "core/commands/journal_recovery.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/commands/journal_store.h"
#include "factory/unplug_sweep.h"

namespace kadexa {
namespace {

using test::SweepJob;
namespace sweep = test::sweep;

// The unit count at which the card first changed a block.
class FirstTouch final : public sim::StoreBacking {
public:
    FirstTouch(const sim::Cartridge& card, std::uint64_t block) : card_(card), block_(block) {}
    std::optional<std::uint64_t> unit;
    void write(sim::BlockKey key, std::uint32_t, std::span<const std::uint8_t>) override {
        touch(key);
    }
    void erase(sim::BlockKey key) override { touch(key); }
    void erase_all() override {}

private:
    void touch(sim::BlockKey key) {
        if (key == block_ && !unit) unit = card_.units_seen();
    }
    const sim::Cartridge& card_;
    std::uint64_t block_;
};

// A card with FORD and VW, an install of FIAT cut after unit k (0: the unit at which the FAT
// sector is first touched), and the flash and data folder it leaves.
struct CutInstall {
    SweepJob job{"III", 3, {{"FORD", 2, 3}, {"VW", 5, 2}}, {{"FIAT", 3}}};
    std::map<std::uint64_t, test::Bytes> flash;
    std::string journal;  // the cut window's data folder, copied
    std::shared_ptr<test::TempDir> keep = std::make_shared<test::TempDir>();
    std::uint32_t sectors = 0;

    void run(std::uint64_t k, std::uint64_t watched = 1) {
        test::InstallFixture f;
        f.cards.push_back(std::make_unique<test::SimPeer>(sweep::card_config(job)));
        f.sim = f.cards.back().get();
        sectors = static_cast<std::uint32_t>(f.sim->cartridge().geometry().sectors);
        const test::CardBlocks blocks = sweep::old_card(job, sectors);
        test::load_card_image(f.sim->cartridge().flash(), blocks);
        f.relay = std::make_unique<test::Relay>(*f.sim);
        f.bus.attach("COM1", f.relay.get());
        TForm_MAIN& form = f.detected("COM1", {.Edition = 2});
        f.load(job.items);
        f.dialogs.default_answer = BoxAnswer::Yes;
        FirstTouch touch(f.sim->cartridge(), watched);
        f.sim->cartridge().flash().set_backing(&touch);
        sim::Faults faults;
        faults.unplug_after = k;
        f.sim->cartridge().arm_faults(faults);
        form.Button1Click();
        f.sim->cartridge().flash().set_backing(nullptr);
        fat_unit = touch.unit.value_or(0);
        for (std::uint64_t key = 0; key < sectors; ++key)
            flash[key] = f.sim->cartridge().flash().read_block(key);
        journal = keep->path();
        if (std::filesystem::exists(f.data.path() + "journal"))
            std::filesystem::copy(f.data.path() + "journal", journal + "journal",
                                  std::filesystem::copy_options::recursive);
    }
    std::uint64_t fat_unit = 0;
};

// A fresh window on a card over the cut flash, with the cut run's journal.
struct Replug {
    test::InstallFixture g;
    test::SimPeer* card = nullptr;
    TForm_MAIN* form = nullptr;

    explicit Replug(const CutInstall& cut) {
        card = &g.card("COM1", cut.job.gen, sweep::card_config(cut.job));
        for (const auto& [key, bytes] : cut.flash) card->cartridge().flash().replace(key, 0, bytes);
        std::filesystem::copy(cut.journal + "journal", g.data.path() + "journal",
                              std::filesystem::copy_options::recursive);
        form = &g.window("COM1");
    }
    test::Bytes block(std::uint64_t key) { return card->cartridge().flash().read_block(key); }
    bool asked() const {
        for (const std::string& t : g.dialogs.texts())
            if (t.rfind("The last install on this card was interrupted at ", 0) == 0 &&
                t.find(": restore it?") != std::string::npos)
                return true;
        return false;
    }
    std::vector<std::string> listed() {
        std::vector<std::string> out;
        for (int s = 1; s <= form->FatHeader_CARD.EntryCount; ++s) {
            const KDX_FatData& e = form->FatData_CARD[static_cast<std::size_t>(s)];
            if (e.Kind != 0) out.push_back(catalogue::fat_text(e.Name));
        }
        return out;
    }
};

// The cut right after the card first changed the block: 1, the FAT pair's erase (the card
// lists nothing until it is recovered); 6, the erase of VW's last sector with FIAT's first.
CutInstall cut_at_first_touch(std::uint64_t block) {
    CutInstall probe;
    probe.run(0, block);
    CutInstall cut;
    cut.run(probe.fat_unit, block);
    return cut;
}

CutInstall cut_in_catalogue() {
    return cut_at_first_touch(1);
}

TEST(JournalRecovery, ACutInTheCatalogueWriteIsCompletedAfterTheQuestion) {
    const CutInstall cut = cut_in_catalogue();
    ASSERT_GT(cut.fat_unit, 0u);
    ASSERT_FALSE(std::filesystem::is_empty(cut.journal + "journal")) << "the cut left a record";
    Replug r(cut);
    r.g.dialogs.default_answer = BoxAnswer::Yes;
    r.form->Button_detect_deviceClick();
    EXPECT_TRUE(r.asked());
    EXPECT_EQ(r.listed(), (std::vector<std::string>{"OBDII", "FORD", "VW", "FIAT"}));
    for (std::uint32_t s = 2; s < 7; ++s) EXPECT_EQ(r.block(s), test::CardImageBuilder::pattern(s));
    EXPECT_FALSE(commands::card_record(*r.form).open()) << "the record is closed";
}

TEST(JournalRecovery, ACutInASharedPairPutsTheNeighbourBack) {
    const CutInstall cut = cut_at_first_touch(6);
    ASSERT_NE(cut.flash.at(6), test::CardImageBuilder::pattern(6)) << "VW's last sector is lost";
    Replug r(cut);
    r.g.dialogs.default_answer = BoxAnswer::Yes;
    r.form->Button_detect_deviceClick();
    EXPECT_TRUE(r.asked());
    EXPECT_EQ(r.listed(), (std::vector<std::string>{"OBDII", "FORD", "VW"}));
    for (std::uint32_t s = 2; s < 7; ++s) EXPECT_EQ(r.block(s), test::CardImageBuilder::pattern(s));
}

TEST(JournalRecovery, ANoKeepsTheRecordAndEveryWriteIsRefused) {
    const CutInstall cut = cut_at_first_touch(6);
    Replug r(cut);
    r.g.dialogs.default_answer = BoxAnswer::No;
    r.form->Button_detect_deviceClick();
    EXPECT_TRUE(r.asked());
    EXPECT_TRUE(commands::card_record(*r.form).open());
    EXPECT_NE(commands::write_refusal(*r.form), "");
    std::vector<test::Bytes> before;
    for (std::uint32_t s = 0; s < 16; ++s) before.push_back(r.block(s));
    r.g.dialogs.default_answer = BoxAnswer::Yes;
    r.g.load({{"BMW", 1}});
    r.form->Button1Click();
    for (std::uint32_t s = 0; s < 16; ++s) EXPECT_EQ(r.block(s), before[s]) << "sector " << s;
    // The record discarded, the refusal ends.
    EXPECT_EQ(commands::discard_card_record(*r.form), "");
    EXPECT_EQ(commands::write_refusal(*r.form), "");
}

TEST(JournalRecovery, ARecordWhoseCardWasChangedSinceIsDiscardedNotApplied) {
    CutInstall cut = cut_in_catalogue();
    // Another program wrote a catalogue of its own onto the card since.
    SweepJob other{"III", 3, {{"AUDI", 2, 4}}, {}};
    const test::CardBlocks elsewhere = sweep::old_card(other, cut.sectors);
    cut.flash[0] = elsewhere.at(0);
    cut.flash[1] = elsewhere.at(1);
    Replug r(cut);
    r.g.dialogs.default_answer = BoxAnswer::Yes;
    r.form->Button_detect_deviceClick();
    bool discarded = false;
    for (const std::string& t : r.g.dialogs.texts())
        discarded |=
            t.find("was discarded, not applied: the card was changed since") != std::string::npos;
    EXPECT_TRUE(discarded);
    EXPECT_EQ(r.block(1), elsewhere.at(1)) << "never applied";
    EXPECT_EQ(commands::card_record(*r.form).state, commands::StoredRecord::State::None);
}

TEST(JournalRecovery, ADamagedRecordIsShownAndNeverApplied) {
    const CutInstall cut = cut_in_catalogue();
    for (const auto& e : std::filesystem::directory_iterator(cut.journal + "journal"))
        std::filesystem::resize_file(e.path(), std::filesystem::file_size(e.path()) / 2);
    Replug r(cut);
    r.g.dialogs.default_answer = BoxAnswer::Yes;
    const test::Bytes fat = r.block(1);
    r.form->Button_detect_deviceClick();
    bool shown = false;
    for (const std::string& t : r.g.dialogs.texts())
        shown |= t.find("is damaged") != std::string::npos &&
                 t.find("it was not applied") != std::string::npos;
    EXPECT_TRUE(shown);
    EXPECT_EQ(r.block(1), fat);
    EXPECT_NE(commands::write_refusal(*r.form), "");
}

}  // namespace
}  // namespace kadexa
