// What the power-loss journal costs: the install of 16 MB (one item of 256 sectors) onto a
// simulated card served on a pty in real time, once with the journal and once without, in
// turns on two cards alike, through the window's install command in edition 2. Reported as
// the ratio of the two times (goal: at most 1.03) and the record writes the journal made.
#include <benchmark/benchmark.h>

#include <chrono>

#include "core/app/message_ids.h"
#include "core/commands/journal_observer.h"
#include "core/files/sector.h"
#include "pty_window.h"
#include "support/card_image_builder.h"

namespace kadexa {
namespace {

using files::kSectorSize;

constexpr std::uint32_t kItemSectors = 256;  // 16 MB

// The system software in logical sectors 0 and 1 and one old entry; on generation V its table
// in the highest pair of the simulator's card.
void system_card(sim::Cartridge& card) {
    const auto sectors = static_cast<std::uint32_t>(card.geometry().sectors);
    const bool mapped = card.geometry().generation >= 4;
    test::CardImageBuilder b(mapped ? 7968 : sectors, mapped);
    b.entry(test::fat_entry(2, "OBDII", 0, 2));
    b.entry(test::fat_entry(2, "FORD", 2, 3));
    if (mapped) b.table_at(7998, 7999);
    test::load_card_image(card.flash(), b.build());
}

// The item queued as a load leaves it, its sectors distinct.
void load_item(TForm_MAIN& f, int round) {
    const auto source = static_cast<std::uint32_t>(f.Load_Image.size() / kSectorSize);
    for (std::size_t i = 0; i < std::size_t{kItemSectors} * kSectorSize; ++i)
        f.Load_Image.push_back(static_cast<std::uint8_t>(i / kSectorSize * 13 + i * 7 + round));
    const auto slot = static_cast<std::size_t>(++f.FatCount_IN);
    f.FatData_IN[slot] =
        test::fat_entry(2, "BENCH" + std::to_string(round), source, kItemSectors, {}, "V1.00");
    f.ItemFAT_IN();
    f.Software_Loaded = true;
}

// Seconds of one install; negative when it failed.
double timed_install(bench::PtyWindow& w, int round) {
    TForm_MAIN& f = w.form();
    load_item(f, round);
    f.StaticText_Status1.caption.clear();
    const auto start = std::chrono::steady_clock::now();
    f.Button_InstallClick();
    const double s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return f.StaticText_Status1.caption == f.Message_Cache[msg::kProgramOk] ? s : -1;
}

void BM_JournalCost(benchmark::State& state) {
    sim::Config config;
    config.generation = static_cast<int>(state.range(0));
    bench::PtyWindow with(config, 2, system_card), without(config, 2, system_card);
    if (!with.served() || !with.detected() || !without.served() || !without.detected()) {
        state.SkipWithError("not detected");
        return;
    }
    without.form().Commit_Observer.reset();
    const auto journal =
        std::dynamic_pointer_cast<commands::JournalObserver>(with.form().Commit_Observer);
    if (!journal) {
        state.SkipWithError("the window keeps no journal");
        return;
    }
    double with_s = 0, without_s = 0;
    int round = 0;
    for (auto _ : state) {
        // In turns, so that a slower stretch of the machine falls on both.
        const double a = timed_install(without, round);
        const double b = timed_install(with, round);
        ++round;
        if (a < 0 || b < 0) {
            state.SkipWithError(
                ("install failed: " + (a < 0 ? without : with).last_line()).c_str());
            break;
        }
        without_s += a;
        with_s += b;
        state.SetIterationTime(b);
    }
    state.counters["with_journal_s"] = with_s;
    state.counters["without_journal_s"] = without_s;
    state.counters["ratio"] = without_s > 0 ? with_s / without_s : 0;
    state.counters["record_writes"] = journal->record_writes();
}

// Argument: the generation of the simulated card (III: pair erases; V: mapped).
BENCHMARK(BM_JournalCost)
    ->Arg(3)
    ->Arg(5)
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kadexa
