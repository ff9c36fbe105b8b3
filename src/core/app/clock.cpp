// Real and virtual clocks.
#include "core/app/clock.h"

#include <cerrno>
#include <chrono>

namespace kadexa {

// Tells the time and waits for descriptors. steady_clock ignores changes of the system date, and
// RealClock::wait takes its deadline from now_ms; VirtualClock::wait moves its own counter instead
// of blocking.
std::uint64_t RealClock::now_ms() const {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

int RealClock::wait(std::span<pollfd> fds, int timeout_ms) {
    // poll would block without limit on a negative timeout.
    if (timeout_ms < 0) timeout_ms = 0;
    const std::uint64_t deadline = now_ms() + static_cast<std::uint64_t>(timeout_ms);
    for (;;) {
        const int n = ::poll(fds.data(), fds.size(), timeout_ms);
        if (n >= 0 || errno != EINTR) return n < 0 ? 0 : n;
        // A signal interrupted poll: 5000 ms cut short after 1200 resumes with 3800.
        const std::uint64_t now = now_ms();
        timeout_ms = now >= deadline ? 0 : static_cast<int>(deadline - now);
    }
}

int VirtualClock::wait(std::span<pollfd> fds, int timeout_ms) {
    for (auto& f : fds) f.revents = 0;
    if (timeout_ms > 0) now_ += static_cast<std::uint64_t>(timeout_ms);
    return 0;
}

}  // namespace kadexa
