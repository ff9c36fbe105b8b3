// Fault injection state: counts commands, packets, answer frames, sum answers and bulk
// blocks as they pass, and says when a configured fault fires (each fires once).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "sim/config.h"

namespace kadexa::sim {

class FaultState {
public:
    explicit FaultState(const Faults& faults) : faults_(faults) {}

    const Faults& config() const { return faults_; }
    std::uint64_t units() const { return units_; }
    std::uint64_t blocks() const { return blocks_; }

    // Counts one command or data packet that reached the card; false when it is lost.
    bool pass_unit() {
        ++units_;
        return !(faults_.drop_unit && units_ == faults_.drop_unit);
    }
    // True once the card has had its last command or packet before it unplugs.
    bool unplug_due() const { return faults_.unplug_after && units_ >= faults_.unplug_after; }
    bool spoil_frame() { return fires(frames_, faults_.bad_checksum); }
    bool spoil_sums() { return fires(sums_, faults_.bad_sums); }
    // The byte of this bulk block of size bytes to flip, or none.
    std::optional<std::size_t> corrupt_block(std::size_t size) {
        const std::uint64_t n = ++blocks_;
        if (faults_.corrupt_block == n) return size / 2;
        if (faults_.corrupt_blocks_from && n >= faults_.corrupt_blocks_from)
            return static_cast<std::size_t>((n * 7919) % size);
        return std::nullopt;
    }

private:
    static bool fires(std::uint64_t& counter, std::uint64_t at) { return at && ++counter == at; }

    Faults faults_;
    std::uint64_t units_ = 0;
    std::uint64_t frames_ = 0;
    std::uint64_t sums_ = 0;
    std::uint64_t blocks_ = 0;
};

}  // namespace kadexa::sim
