// Installs on a line that flips one byte of one bulk block, for every block the job reads
// (the catalogue read at detection, the partners and backups read back, the verify and the
// card read again after the run), on generations I to V: a fresh card over the same flash
// then shows what the install really left, against what it reported.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "factory/unplug_sweep.h"

namespace kadexa {
namespace {

using test::InstallFixture;
using test::SweepJob;
using test::SweepOutcome;
using namespace test::sweep;

struct NoiseTally {
    unsigned tried = 0;
    unsigned wiped = 0;        // the card's old catalogue gone after the job
    unsigned wrong_ok = 0;     // an item reported installed, or the run reported good, over
                               // bytes that are not what they should be
    unsigned false_fail = 0;   // an item whole on the card reported as not installed
    unsigned lost_old = 0;     // old entries still listed whose bytes changed
    std::uint64_t blocks = 0;  // bulk blocks of the job without noise
};

// Whether the install reports row k of the IN list as it stood installed, as the command
// line does: a good run, the row placed, and the card read again listing it.
bool reported_installed(const TForm_MAIN& f, std::size_t k, const ui::FAT_ShowItem& item) {
    if (f.StaticText_Status1.caption != "Program OK!" || !f.Install_Placed(k)) return false;
    return std::any_of(f.ShowItems_OUT.begin(), f.ShowItems_OUT.end(), [&](const auto& o) {
        return o.Name == item.Name && o.Version == item.Version;
    });
}

struct Trial {
    SweepOutcome card;
    unsigned reported = 0;
    bool run_ok = false;
    std::uint64_t blocks = 0;
};

// The job with one byte of bulk block k flipped (0: none), from the card's first answer on.
Trial noisy_trial(const SweepJob& job, std::uint64_t k) {
    InstallFixture f;
    sim::Config config = card_config(job);
    config.faults.corrupt_block = k;
    f.cards.push_back(std::make_unique<test::SimPeer>(config));
    f.sim = f.cards.back().get();
    const auto sectors = static_cast<std::uint32_t>(f.sim->cartridge().geometry().sectors);
    const test::CardBlocks blocks = old_card(job, sectors);
    test::load_card_image(f.sim->cartridge().flash(), blocks);
    f.relay = std::make_unique<test::Relay>(*f.sim);
    f.bus.attach("COM1", f.relay.get());
    TForm_MAIN& form = f.detected("COM1", {.Edition = 2});
    std::set<std::uint64_t> initial;
    for (const auto& [key, _] : blocks) initial.insert(key);
    test::FlashTrace trace(f.sim->cartridge());
    f.sim->cartridge().flash().set_backing(&trace);
    const auto data = f.load(job.items);
    Expected fresh;
    for (std::size_t i = 0; i < job.items.size(); ++i) fresh[job.items[i].name] = data[i];
    f.dialogs.default_answer = BoxAnswer::Yes;
    form.Verify_After_Install = true;  // the read-back of every sector written, too
    const std::vector<ui::FAT_ShowItem> wanted = form.ShowItems_IN;
    form.Button1Click();
    Trial t;
    t.blocks = f.sim->cartridge().blocks_sent();
    t.run_ok = form.StaticText_Status1.caption == "Program OK!";
    for (std::size_t i = 0; i < wanted.size(); ++i)
        t.reported += reported_installed(form, i, wanted[i]);
    t.card = replug(job, *f.sim, trace, initial, old_data(job), fresh);
    f.sim->cartridge().flash().set_backing(nullptr);
    return t;
}

void count(NoiseTally& n, const Trial& t) {
    const SweepOutcome& o = t.card;
    ++n.tried;
    const bool wiped = !o.readable || (o.old_total > 0 && o.old_listed == 0);
    n.wiped += wiped;
    if (!wiped) n.lost_old += o.old_listed - std::min(o.old_listed, o.old_intact);
    const unsigned bad_reported = t.reported > o.new_intact ? t.reported - o.new_intact : 0;
    const bool bad_old = !wiped && o.old_intact < o.old_listed;
    n.wrong_ok += bad_reported + ((t.run_ok && (bad_old || wiped)) ? 1u : 0u);
    n.false_fail += o.new_intact > t.reported ? o.new_intact - t.reported : 0;
}

// Every step-th block of the job, the last included.
NoiseTally run_noise_sweep(const SweepJob& job, unsigned step) {
    NoiseTally n;
    const Trial clean = noisy_trial(job, 0);
    n.blocks = clean.blocks;
    EXPECT_TRUE(clean.run_ok) << job.label << ": the install without noise";
    for (std::uint64_t k = 1; k <= clean.blocks; k += step) count(n, noisy_trial(job, k));
    if (clean.blocks % step != 1 % step) count(n, noisy_trial(job, clean.blocks));
    std::printf(
        "| %s | %u blocks | %u tried | %u catalogues wiped | %u wrong bytes reported as "
        "success | %u good installs reported failed | %u old entries spoiled |\n",
        job.label, static_cast<unsigned>(n.blocks), n.tried, n.wiped, n.wrong_ok, n.false_fail,
        n.lost_old);
    return n;
}

SweepJob noise_job(const char* label, int gen) {
    // On III FIAT's first sector shares its erase pair with VW's last.
    return {label, gen, {{"FORD", 2, 3}, {"VW", 5, 2}}, {{"FIAT", 3}, {"BMW", 2}}};
}

TEST(NoiseSweep, AByteFlippedInAnyReadNeitherWipesTheCatalogueNorPassesForSuccess) {
    struct Case {
        int gen;
        const char* label;
        unsigned step;
        const char* why;
    };
    constexpr Case cases[] = {
        {1, "I", 1, "generation I: every 64 KB read carries its sums"},
        {2, "II", 1, "generation II: the same"},
        {3, "III", 3, "generation III: the catalogue, VW's last sector under FIAT's pair erase"},
        {4, "IV", 3, "generation IV: its one table copy, then the FAT sector through it"},
        {5, "V", 3, "generation V: the lowest valid of four copies"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const NoiseTally n = run_noise_sweep(noise_job(c.label, c.gen), c.step);
        EXPECT_GE(n.tried, n.blocks / c.step);
        EXPECT_EQ(n.wiped, 0u);
        EXPECT_EQ(n.wrong_ok, 0u);
        EXPECT_EQ(n.false_fail, 0u);
        EXPECT_EQ(n.lost_old, 0u);
    }
}

}  // namespace
}  // namespace kadexa
