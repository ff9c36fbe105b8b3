// SlotArray<T>: a 1-based array of catalogue slots that allocates only the slots in use.
// Reading a slot never written gives an empty T; writing slot i makes slots 1..i exist.
// Example: SlotArray<KDX_FatData> in; in[FatCount_IN + 1] = entry; in.truncate(FatCount_IN);
#pragma once

#include <cstddef>
#include <vector>

namespace kadexa {

template <class T>
class SlotArray {
public:
    // The slot count the program's fixed arrays had; no index above it is ever valid.
    static constexpr std::size_t kMaxSlots = 131072;

    // Precondition: 1 <= i <= kMaxSlots.
    T& operator[](std::size_t i) {
        if (i > slots_.size()) slots_.resize(i);
        return slots_[i - 1];
    }
    const T& operator[](std::size_t i) const {
        static const T empty{};
        return i <= slots_.size() ? slots_[i - 1] : empty;
    }

    // Copies of slots 1..n, for the pure modules that take a catalogue as values.
    std::vector<T> first(std::size_t n) const {
        std::vector<T> out(n);
        for (std::size_t i = 0; i < n && i < slots_.size(); ++i) out[i] = slots_[i];
        return out;
    }
    // Slots 1..values.size() become values; slots above are kept.
    void assign(const std::vector<T>& values) {
        for (std::size_t i = 0; i < values.size(); ++i) (*this)[i + 1] = values[i];
    }

    // Slots allocated so far (the highest index written or kept).
    std::size_t allocated() const { return slots_.size(); }
    // Drops slots above n.
    void truncate(std::size_t n) {
        if (n < slots_.size()) slots_.resize(n);
    }
    void clear() { slots_.clear(); }

private:
    std::vector<T> slots_;
};

}  // namespace kadexa
