// Detection through the station's probe of every port at once: 32 silent ptys and one
// simulated card, the card listed first (so the probe waits for the silent ports as long as
// one probe waits). Measured for the ports that answer (the station's --all) and for the
// window's detection with the setting parallel_probe. The goal is at most 1.2 s.
#include <benchmark/benchmark.h>
#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "bench_dir.h"
#include "core/app/refusing_dialogs.h"
#include "core/device/detect_state.h"
#include "core/link/termios_port.h"
#include "core/window/tform_main.h"
#include "real_time_platform.h"
#include "sim/cartridge.h"
#include "sim/pty_server.h"

namespace kadexa {
namespace {

constexpr int kSilentPorts = 32;

// Pseudo-terminals nobody answers on: the master side stays open and unread.
class SilentPtys {
public:
    explicit SilentPtys(int count) {
        for (int i = 0; i < count; ++i) {
            int master = -1, slave = -1;
            char name[256];
            if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) break;
            ::close(slave);
            masters_.push_back(master);
            names_.push_back(name);
        }
    }
    ~SilentPtys() {
        for (int fd : masters_) ::close(fd);
    }
    SilentPtys(const SilentPtys&) = delete;
    SilentPtys& operator=(const SilentPtys&) = delete;
    const std::vector<std::string>& names() const { return names_; }

private:
    std::vector<int> masters_;
    std::vector<std::string> names_;
};

void BM_StationProbe(benchmark::State& state) {
    const bool window = state.range(0) == 1;
    sim::Config config;
    config.generation = 3;
    sim::Cartridge card(config);
    sim::PtyServer server(card, [](const std::string&) {});
    std::string error;
    const std::string pty = server.open(error);
    int stop[2];
    SilentPtys silent(kSilentPorts);
    if (pty.empty() || ::pipe(stop) != 0 ||
        silent.names().size() != static_cast<std::size_t>(kSilentPorts)) {
        state.SkipWithError("no ptys");
        return;
    }
    std::thread serving([&] { server.run(stop[0], [] {}); });
    std::string ports = pty;
    for (const std::string& name : silent.names()) ports += ":" + name;

    const std::string dir = bench::bench_dir();
    RealClock clock;
    EventLoop loop(clock);
    RefusingDialogs dialogs;
    TermiosPort port(loop);
    Platform p = bench::real_time_platform(clock, loop, dialogs, port, dir);
    p.make_port = [&loop] { return std::make_unique<TermiosPort>(loop); };
    bench::only_ports(p, ports);
    {
        TForm_MAIN form({.Edition = kEditionCustomer}, p);
        form.Timer_download.set_enabled(false);
        form.Settings_List.Set_Value("parallel_probe", "1");
        for (auto _ : state) {
            const auto t = std::chrono::steady_clock::now();
            bool found = false;
            if (window) {
                found = form.Function_Device() && form.detection().Comm1_Port_Name == pty;
                port.close();
            } else {
                found = form.Answering_Ports() == std::vector<std::string>{pty};
            }
            state.SetIterationTime(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count());
            if (!found) {
                state.SkipWithError("the card was not found");
                break;
            }
        }
    }
    port.close();
    ::close(stop[1]);
    serving.join();
    ::close(stop[0]);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

// Argument: 0 the ports that answer (the station's --all), 1 the window's port scan.
BENCHMARK(BM_StationProbe)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kadexa
