// read-sectors of 256 sectors against the simulated cartridge served on a pty in real time,
// for generations I, III and VI, through the window's sector read over the termios port.
// Reported beside the link's own minimum for the same run: every byte each way at the link's
// rate plus its latency for every answer awaited ("floor"), and that plus the card's fixed
// time to fetch a pulled block ("model"), as ratios.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "core/app/refusing_dialogs.h"
#include "core/link/termios_port.h"
#include "core/tform_main.h"
#include "sim/cartridge.h"
#include "sim/pty_server.h"
#include "sim/timing.h"

namespace kadexa {
namespace {

constexpr std::uint32_t kSectors = 256;

// Counts what crosses the port: bytes each way, writes (each awaits one answer in a read)
// and pulls.
class CountingPort final : public SerialPort {
public:
    explicit CountingPort(SerialPort& inner) : inner_(inner) {}
    OpenResult open(const std::string& name, const LineSettings& s) override {
        return inner_.open(name, s);
    }
    void close() override { inner_.close(); }
    bool is_open() const override { return inner_.is_open(); }
    bool WriteCommData(const std::uint8_t* data, std::size_t length) override {
        ++writes;
        bytes_out += length;
        const bool pull = (length == 1 && data[0] == protocol::kPull) ||
                          (length == 3 && data[0] == 2 && data[1] == protocol::kPull);
        if (pull) ++pulls;
        return inner_.WriteCommData(data, length);
    }
    void set_receiver(Receiver r) override {
        inner_.set_receiver([this, r = std::move(r)](const std::uint8_t* d, std::size_t n) {
            bytes_in += n;
            r(d, n);
        });
    }
    void set_answer_length(AnswerLength rule) override { inner_.set_answer_length(rule); }
    void reset() { writes = pulls = bytes_in = bytes_out = 0; }

    std::uint64_t writes = 0, pulls = 0, bytes_in = 0, bytes_out = 0;

private:
    SerialPort& inner_;
};

void BM_ReadSectors(benchmark::State& state) {
    sim::Config config;
    config.generation = static_cast<int>(state.range(0));
    sim::Cartridge card(config);
    sim::PtyServer server(card, [](const std::string&) {});
    std::string error;
    const std::string pty = server.open(error);
    int stop[2];
    if (pty.empty() || ::pipe(stop) != 0) {
        state.SkipWithError("no pty");
        return;
    }
    std::thread serving([&] { server.run(stop[0], [] {}); });

    char dir_template[] = "/tmp/kadexa-bench-XXXXXX";
    const std::string dir = std::string(::mkdtemp(dir_template)) + "/";
    RealClock clock;
    EventLoop loop(clock);
    RefusingDialogs dialogs;
    TermiosPort termios(loop);
    CountingPort port(termios);
    Platform p;
    p.clock = &clock;
    p.loop = &loop;
    p.dialogs = &dialogs;
    p.comm = &port;
    p.program_dir = dir;
    p.config_dir = dir;
    p.port_names = pty;
    p.only_named_ports = true;
    p.port_facts = system_port_facts;
    {
        TForm_MAIN form({.Edition = kEditionCustomer}, p);
        form.Timer_download.set_enabled(false);
        if (!form.Function_Detect() || !form.Device_Connected) {
            state.SkipWithError("not detected");
        } else {
            const std::uint32_t count = std::max<std::uint32_t>(form.Device_SectorCount, 2);
            double measured_s = 0, floor_s = 0, model_s = 0;
            for (auto _ : state) {
                port.reset();
                const auto t = std::chrono::steady_clock::now();
                for (std::uint32_t i = 0; i < kSectors; ++i) {
                    // Sector 1 and up, wrapping on a card with fewer sectors.
                    if (!form.Function_ReadSector(1 + i % (count - 1), false)) {
                        const std::string last =
                            form.Memo1.lines.empty() ? "" : form.Memo1.lines.back();
                        state.SkipWithError(("read failed: " + last).c_str());
                        break;
                    }
                }
                const double e =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
                state.SetIterationTime(e);
                measured_s += e;
                const double rate = config.link.bytes_per_second;
                const double floor =
                    static_cast<double>(port.bytes_in + port.bytes_out) / rate +
                    static_cast<double>(port.writes) * config.link.latency_us / 1e6;
                floor_s += floor;
                model_s += floor + static_cast<double>(port.pulls) * sim::timing::kPullFetch / 1e6;
            }
            state.counters["floor_s"] = floor_s;
            state.counters["model_s"] = model_s;
            state.counters["ratio_to_floor"] = floor_s > 0 ? measured_s / floor_s : 0;
            state.counters["ratio_to_model"] = model_s > 0 ? measured_s / model_s : 0;
        }
    }
    ::close(stop[1]);
    serving.join();
    ::close(stop[0]);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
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
