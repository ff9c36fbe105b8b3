// One acknowledged 4096-byte packet over a pseudo-terminal through the window's exchange,
// against a peer thread that answers "Z" once it has read 4096 bytes; reported beside a bare
// write-then-read of the same bytes and answer on the same pty, and as the ratio of the two.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "bench_dir.h"
#include "core/app/refusing_dialogs.h"
#include "core/link/termios_port.h"
#include "core/window/tform_main.h"
#include "real_time_platform.h"

namespace kadexa {
namespace {

constexpr std::size_t kPacket = 4096;

// The raw echo peer: reads 4096 bytes from the master, answers "Z", until the master closes.
class EchoPeer {
public:
    explicit EchoPeer(int master) : master_(master), thread_([this] { run(); }) {}
    ~EchoPeer() {
        stop_ = true;
        thread_.join();
    }

private:
    void run() {
        std::uint8_t buf[kPacket];
        std::size_t have = 0;
        while (!stop_) {
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const ssize_t n = ::read(master_, buf, kPacket - have);
            if (n <= 0) return;
            have += static_cast<std::size_t>(n);
            if (have < kPacket) continue;
            have = 0;
            const std::uint8_t z = 0x5A;
            if (::write(master_, &z, 1) != 1) return;
        }
    }
    int master_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

double seconds_since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// A bare round trip on an already configured slave descriptor: write, wait for the "Z".
bool bare_round_trip(int fd, const std::uint8_t* data) {
    std::size_t done = 0;
    while (done < kPacket) {
        const ssize_t n = ::write(fd, data + done, kPacket - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, 1000) <= 0) return false;
    }
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 1000) <= 0) return false;
        std::uint8_t z = 0;
        if (::read(fd, &z, 1) == 1) return z == 0x5A;
    }
}

void BM_AcknowledgedPacket(benchmark::State& state) {
    int master = -1, slave = -1;
    char name[256] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        state.SkipWithError("openpty failed");
        return;
    }
    ::close(slave);
    const std::string dir = bench::bench_dir();

    RealClock clock;
    EventLoop loop(clock);
    RefusingDialogs dialogs;
    TermiosPort port(loop);
    {
        TForm_MAIN form({.Edition = kEditionCustomer},
                        bench::real_time_platform(clock, loop, dialogs, port, dir));
        form.Timer_download.set_enabled(false);
        form.Device_Generation = Generation::KDX3;
        LineSettings s{.baud = 230400, .parity = Parity::None, .stop_bits = 2};
        s.read_interval_ms = static_cast<int>(state.range(0));
        if (!port.open(name, s).ok()) {
            state.SkipWithError("open failed");
        } else {
            std::vector<std::uint8_t> packet(kPacket);
            for (std::size_t i = 0; i < kPacket; ++i) packet[i] = static_cast<std::uint8_t>(i * 7);
            const EchoPeer peer(master);
            double exchange_s = 0, bare_s = 0;
            for (auto _ : state) {
                auto t = std::chrono::steady_clock::now();
                if (!form.Send_Package_KDX3(packet.data(), 2000, 1000, 0, kPacket)) {
                    state.SkipWithError("exchange failed");
                    break;
                }
                const double e = seconds_since(t);
                exchange_s += e;
                state.SetIterationTime(e);
                t = std::chrono::steady_clock::now();
                if (!bare_round_trip(port.fd(), packet.data())) {
                    state.SkipWithError("bare round trip failed");
                    break;
                }
                bare_s += seconds_since(t);
            }
            const double n = static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
            state.counters["bare_us"] = bare_s / n * 1e6;
            state.counters["exchange_us"] = exchange_s / n * 1e6;
            state.counters["ratio"] = bare_s > 0 ? exchange_s / bare_s : 0;
        }
        port.close();
    }
    ::close(master);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

// Argument: the port's read interval in ms (0: each read is a chunk; 10: the program's).
BENCHMARK(BM_AcknowledgedPacket)->Arg(0)->Arg(10)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kadexa
