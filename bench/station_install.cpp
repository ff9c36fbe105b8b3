// The station's scaling: 8 MB of software installed onto four simulated generation III cards
// at once, each card served on its own pty and programmed by its own window on its own
// thread, against the same install onto one card alone in the same run. The goal is at most
// 1.1 times the single card's time ("ratio").
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "bench_dir.h"
#include "core/app/message_ids.h"
#include "core/app/refusing_dialogs.h"
#include "core/catalogue/fat_record.h"
#include "core/link/termios_port.h"
#include "core/window/tform_main.h"
#include "real_time_platform.h"
#include "sim/cartridge.h"
#include "sim/pty_server.h"

namespace kadexa {
namespace {

constexpr std::uint32_t kSoftwareSectors = 128;  // 8 MB
constexpr std::size_t kSector = 65536;

// A simulated card served on a pty of its own until it goes.
class ServedCard {
public:
    explicit ServedCard(std::uint8_t serial) {
        sim::Config config;
        config.generation = 3;
        config.serial = {0, 0, 0, serial};
        card_ = std::make_unique<sim::Cartridge>(config);
        server_ = std::make_unique<sim::PtyServer>(*card_, [](const std::string&) {});
        std::string error;
        pty_ = server_->open(error);
        if (pty_.empty() || ::pipe(stop_) != 0) {
            pty_.clear();
            return;
        }
        serving_ = std::thread([this] { server_->run(stop_[0], [] {}); });
    }
    ~ServedCard() {
        if (!serving_.joinable()) return;
        ::close(stop_[1]);
        serving_.join();
        ::close(stop_[0]);
    }
    const std::string& pty() const { return pty_; }

private:
    std::unique_ptr<sim::Cartridge> card_;
    std::unique_ptr<sim::PtyServer> server_;
    std::string pty_;
    int stop_[2] = {-1, -1};
    std::thread serving_;
};

// Loads software of sectors (a byte pattern of its own per sector) and installs it.
bool install(TForm_MAIN& form, const char* name, std::uint32_t sectors) {
    const auto source = static_cast<std::uint32_t>(form.Load_Image.size() / kSector);
    for (std::uint32_t k = 0; k < sectors; ++k)
        form.Load_Image.insert(form.Load_Image.end(), kSector,
                               static_cast<std::uint8_t>(source + k * 7 + 1));
    KDX_FatData& e = form.FatData_IN[static_cast<std::size_t>(++form.FatCount_IN)];
    e.Kind = 2;
    e.Attribute = 1;
    e.Name = catalogue::make_fat_text(name);
    e.Version = catalogue::make_fat_text("V1.00");
    e.Start = source;
    e.Sectors = sectors;
    form.ItemFAT_IN();
    form.Button_InstallClick();
    return form.StaticText_Status1.caption == form.Message_Cache[msg::kProgramOk];
}

// One window on its own thread: detection, the system software, then the 8 MB install; its
// time is that install's, from the press of the button to the card read again.
struct Window {
    std::string pty, dir;
    bool ok = false;
    double seconds = 0;

    void run() {
        RealClock clock;
        EventLoop loop(clock);
        RefusingDialogs dialogs;
        TermiosPort port(loop);
        Platform p = bench::real_time_platform(clock, loop, dialogs, port, dir);
        bench::only_ports(p, pty);
        {
            TForm_MAIN form({.Edition = kEditionCustomer}, p);
            form.Timer_download.set_enabled(false);
            if (!form.Function_Detect() || !form.Device_Connected) return;
            // The card gets its system software first; a card without it takes nothing.
            if (!install(form, "OBDII", 2)) return;
            const auto t = std::chrono::steady_clock::now();
            ok = install(form, "BENCH", kSoftwareSectors) &&
                 form.Function_TotalUseSpace() == 2 + kSoftwareSectors;
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
        }
        port.close();
    }
};

// The wall time of installing onto count cards at once; 0 when one of them failed.
double install_onto(int count, const std::string& dir) {
    std::vector<std::unique_ptr<ServedCard>> cards;
    std::vector<Window> windows(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        cards.push_back(std::make_unique<ServedCard>(static_cast<std::uint8_t>(i + 1)));
        if (cards.back()->pty().empty()) return 0;
        windows[static_cast<std::size_t>(i)].pty = cards.back()->pty();
        windows[static_cast<std::size_t>(i)].dir = dir;
    }
    std::vector<std::thread> threads;
    for (Window& w : windows) threads.emplace_back([&w] { w.run(); });
    for (auto& t : threads) t.join();
    double longest = 0;
    for (const Window& w : windows) {
        if (!w.ok) return 0;
        longest = std::max(longest, w.seconds);
    }
    return longest;
}

void BM_StationInstall(benchmark::State& state) {
    const std::string dir = bench::bench_dir();
    for (auto _ : state) {
        const double one = install_onto(1, dir);
        const double four = install_onto(4, dir);
        if (one <= 0 || four <= 0) {
            state.SkipWithError("an install failed");
            break;
        }
        state.SetIterationTime(four);
        state.counters["one_card_s"] = one;
        state.counters["four_cards_s"] = four;
        state.counters["ratio"] = four / one;
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

BENCHMARK(BM_StationInstall)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
}  // namespace kadexa
