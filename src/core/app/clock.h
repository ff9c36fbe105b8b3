// Clock: the tick count every wait and log line uses, real or virtual.
// Example: VirtualClock c; c.wait({}, 5000); assert(c.now_ms() == 5000);
#pragma once

#include <poll.h>

#include <cstdint>
#include <span>

namespace kadexa {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary start; never goes backwards.
    virtual std::uint64_t now_ms() const = 0;
    // Blocks until one of fds is ready or timeout_ms passed (0: only looks). A virtual clock
    // cannot see file descriptors: it advances by timeout_ms and reports nothing ready.
    // Returns the number of ready descriptors.
    virtual int wait(std::span<pollfd> fds, int timeout_ms) = 0;
    virtual bool is_virtual() const = 0;
};

class RealClock final : public Clock {
public:
    std::uint64_t now_ms() const override;
    int wait(std::span<pollfd> fds, int timeout_ms) override;
    bool is_virtual() const override { return false; }
};

// Time that moves only when waited on: a 40-minute self-test costs no real time.
class VirtualClock final : public Clock {
public:
    explicit VirtualClock(std::uint64_t start_ms = 1000) : now_(start_ms) {}
    std::uint64_t now_ms() const override { return now_; }
    int wait(std::span<pollfd> fds, int timeout_ms) override;
    bool is_virtual() const override { return true; }
    void advance(std::uint64_t ms) { now_ += ms; }

private:
    std::uint64_t now_;
};

}  // namespace kadexa
