// read-sectors of 256 sectors against the simulated cartridge served on a pty in real time,
// for generations I, III and VI (formatted first: a blank VI card is not detected), through
// the window's sector read over the termios port. Reported as ratios to the bare link floor
// (every byte each way at the link's rate and 1 ms for every answer awaited), to the floor
// with the simulator's card model (its time for fetching each pulled block), and to a bare
// replay of the same writes and answers on the same line with no program code between them
// (what the simulator, the pty and the system deliver).
#include <benchmark/benchmark.h>

#include "link_tally.h"
#include "pty_window.h"
#include "support/gen6_card.h"

namespace kadexa {
namespace {

constexpr std::uint32_t kSectors = 256;

void BM_ReadSectors(benchmark::State& state) {
    sim::Config config;
    config.generation = static_cast<int>(state.range(0));
    bench::PtyWindow w(config, kEditionCustomer, [](sim::Cartridge& card) {
        if (card.geometry().generation == 6) test::format_gen6(card);
    });
    if (!w.served() || !w.detected()) {
        state.SkipWithError("not detected");
        return;
    }
    TForm_MAIN& form = w.form();
    const std::uint32_t count = std::max<std::uint32_t>(form.Device_SectorCount, 2);
    bench::LinkTally tally;
    for (auto _ : state) {
        const auto t = bench::start_iteration(w, tally);
        for (std::uint32_t i = 0; i < kSectors; ++i) {
            // Sector 1 and up, wrapping on a card with fewer sectors.
            if (!form.Function_ReadSector(1 + i % (count - 1), false)) {
                state.SkipWithError(("read failed: " + w.last_line()).c_str());
                break;
            }
        }
        if (!bench::add_iteration(state, w, tally, bench::seconds_since(t))) break;
    }
    bench::report_tally(state, tally, w.port());
}

// Argument: the generation of the simulated card.
BENCHMARK(BM_ReadSectors)
    ->Arg(1)
    ->Arg(3)
    ->Arg(6)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kadexa
