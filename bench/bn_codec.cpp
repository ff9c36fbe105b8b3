// BN decode and encode of a 64 MB image: throughput in MB/s and the ratio of each codec's time
// to a copy of the same bytes into a fresh buffer (as the codec's output is), measured in the
// same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#include "core/catalogue/catalogue_block.h"
#include "core/files/bn_decode.h"
#include "core/files/bn_encode.h"
#include "core/files/sector.h"

namespace {

using kadexa::files::kSectorSize;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kSectors = 1024;  // 64 MB

// Random data in most sectors, every eighth sector blank, a catalogue in sector 1.
std::vector<std::uint8_t> make_image() {
    std::vector<std::uint8_t> image(kSectors * kSectorSize);
    std::mt19937 rng(42);
    for (std::size_t i = 0; i < image.size(); i += 4) {
        const std::uint32_t v = rng();
        std::memcpy(image.data() + i, &v, 4);
    }
    for (std::size_t j = 8; j < kSectors; j += 8) {
        std::memset(image.data() + j * kSectorSize, 0xFF, kSectorSize);
    }
    kadexa::KDX_FatHeader header;
    header.Signature = 0xA11E;
    const auto block = kadexa::files::write_catalogue_block(header, {});
    std::copy(block.begin(), block.end(), image.begin() + kSectorSize);
    return image;
}

const std::vector<std::uint8_t>& image() {
    static const std::vector<std::uint8_t> i = make_image();
    return i;
}

kadexa::files::RandomSource random_source() {
    return [rng = std::mt19937(7)]() mutable { return static_cast<std::uint32_t>(rng()); };
}

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Runs codec() per iteration, then a copy of the image's bytes into a new buffer, timing each
// separately.
template <class Codec>
void run(benchmark::State& state, Codec codec) {
    const auto& src = image();
    double codec_s = 0, memcpy_s = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        codec();
        const auto t1 = Clock::now();
        {
            std::vector<std::uint8_t> fresh(src.begin(), src.end());
            benchmark::DoNotOptimize(fresh.data());
            benchmark::ClobberMemory();
        }
        const auto t2 = Clock::now();
        state.SetIterationTime(seconds(t1 - t0));
        codec_s += seconds(t1 - t0);
        memcpy_s += seconds(t2 - t1);
    }
    const double mb =
        static_cast<double>(src.size()) * static_cast<double>(state.iterations()) / 1e6;
    state.counters["MB_per_s"] = mb / codec_s;
    state.counters["memcpy_MB_per_s"] = mb / memcpy_s;
    state.counters["time_vs_memcpy"] = codec_s / memcpy_s;
    state.SetBytesProcessed(static_cast<std::int64_t>(src.size()) * state.iterations());
}

void BM_BnEncode(benchmark::State& state) {
    const auto random = random_source();
    run(state, [&] {
        auto bn = kadexa::files::encode_bn(image(), {}, random);
        benchmark::DoNotOptimize(bn);
    });
}

void BM_BnDecode(benchmark::State& state) {
    const auto bn = kadexa::files::encode_bn(image(), {}, random_source());
    if (!bn.ok()) {
        state.SkipWithError("encode failed");
        return;
    }
    run(state, [&] {
        auto r = kadexa::files::decode_bn(bn.value());
        if (!r.ok()) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(r);
    });
}

BENCHMARK(BM_BnEncode)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BnDecode)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
