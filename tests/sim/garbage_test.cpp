// Bytes of any kind, at every generation's settings, never crash the card, never make it
// hold more than a bounded amount, and leave it answering once the garbage stops.
#include <gtest/gtest.h>

#include <random>

#include "sim_bench.h"

namespace kadexa::sim::testing {
namespace {

TEST(Garbage, RandomBytesLeaveTheCardWorking) {
    for (int generation = 1; generation <= 6; ++generation) {
        SCOPED_TRACE(generation);
        std::mt19937 random(static_cast<unsigned>(generation));
        Bench bench(card_config(generation));
        bench.identify();
        if (generation == 6) bench.exchange({0xAA}, 1);
        std::size_t most_queued = 0;
        for (int round = 0; round < 400; ++round) {
            Bytes noise(1 + random() % 300);
            for (auto& b : noise) b = static_cast<std::uint8_t>(random());
            if (round % 50 == 0) noise.insert(noise.end(), {0xA1, 0x00, 0x01, 0, 0, 0, 0x10, 0x5A});
            bench.write(noise);
            most_queued = std::max(most_queued, bench.card.queued_output());
            bench.now += random() % 50;
            bench.card.take_output(bench.now);
        }
        EXPECT_LE(most_queued, (1u << 20) + 65536) << "bounded, whatever the host does";
        bench.now += 3000000;  // whatever the noise started (an erase, a self-test) is over
        bench.card.take_output(bench.now);
        bench.identify();
        EXPECT_EQ(bench.exchange({0x81, 0x70, 0xF1}, 3, 1000), (Bytes{0x81, 0xB0, 0x31}));
    }
}

}  // namespace
}  // namespace kadexa::sim::testing
