// Install of 16 MB (one item of 256 sectors loaded from a .bn file) onto a simulated card
// served on a pty in real time, for generation III (programmed, then read back) and
// generation V (mapped, each packet checked as written), through the window's install
// command in edition 2. Reported as a ratio to the link's own minimum for what the run moved:
// bytes at the link's rate, its latency for every answer awaited, and the time the card's
// firmware declares for each packet programmed, block pulled and pair erased; and to a bare
// replay of the same writes and answers on the same line, with no program code between them.
#include <benchmark/benchmark.h>

#include <fstream>

#include "core/app/message_ids.h"
#include "core/files/bn_encode.h"
#include "core/files/sector.h"
#include "link_tally.h"
#include "pty_window.h"
#include "support/bn_builder.h"
#include "support/card_image_builder.h"

namespace kadexa {
namespace {

using files::kSectorSize;

constexpr std::uint32_t kItemSectors = 256;  // 16 MB
constexpr int kBnFilter = 1;                 // the open dialog's .bn filter

// The item: sector j filled from j, its catalogue in sector 1.
std::vector<std::uint8_t> item_image() {
    std::vector<std::uint8_t> image(std::size_t{kItemSectors} * kSectorSize);
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<std::uint8_t>(i / kSectorSize * 13 + i * 7 + i / 251);
    const KDX_FatData entry = test::fat_entry(2, "BENCH", 0, kItemSectors);
    const auto block = test::catalogue_block(std::span(&entry, 1));
    std::copy(block.begin(), block.end(), image.begin() + kSectorSize);
    return image;
}

// The system software in logical sectors 0 and 1; on the mapped generation V its table in
// the highest pair of the simulator's card.
void system_card(sim::Cartridge& card) {
    const auto sectors = static_cast<std::uint32_t>(card.geometry().sectors);
    const bool mapped = card.geometry().generation >= 4;
    test::CardImageBuilder b(mapped ? 7968 : sectors, mapped);
    b.entry(test::fat_entry(2, "OBDII", 0, 2));
    if (mapped) b.table_at(7998, 7999);
    test::load_card_image(card.flash(), b.build());
}

void BM_Install(benchmark::State& state) {
    sim::Config config;
    config.generation = static_cast<int>(state.range(0));
    bench::PtyWindow w(config, 2, system_card);
    if (!w.served() || !w.detected()) {
        state.SkipWithError("not detected");
        return;
    }
    const auto bn = files::encode_bn(item_image(), {}, [] { return 7u; });
    const std::string file = w.dir() + "item.bn";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bn->data()), static_cast<std::streamsize>(bn->size()));
    TForm_MAIN& form = w.form();
    bench::LinkTally tally;
    for (auto _ : state) {
        form.OpenDialog1.filter_index = kBnFilter;
        if (!form.Function_LoadFromFile(file)) {
            state.SkipWithError("not loaded");
            break;
        }
        form.ItemFAT_IN();
        form.Software_Loaded = true;
        const auto t = bench::start_iteration(w, tally);
        form.StaticText_Status1.caption.clear();
        form.Button_InstallClick();
        const double e = bench::seconds_since(t);
        if (form.StaticText_Status1.caption != form.Message_Cache[msg::kProgramOk]) {
            state.SkipWithError(("install failed: " + w.last_line()).c_str());
            break;
        }
        if (!bench::add_iteration(state, w, tally, e)) break;
    }
    bench::report_tally(state, tally, w.port());
    state.counters["MB_moved"] = static_cast<double>(w.port().bytes_in + w.port().bytes_out) / 1e6;
    state.counters["answers"] = static_cast<double>(w.port().writes);
}

// Argument: the generation of the simulated card.
BENCHMARK(BM_Install)
    ->Arg(3)
    ->Arg(5)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kadexa
