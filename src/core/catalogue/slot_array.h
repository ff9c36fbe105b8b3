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
