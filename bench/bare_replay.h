// A bare replay of recorded exchanges on an open line: each write, then a read of as many
// answer bytes as the window received for it, with no program code between. Its time is what
// the simulator, the pty and the system deliver, the reference for the host's own overhead.
// Example: std::vector<Exchange> s; port.script = &s; run(); double t = bare_replay(fd, s);
#pragma once

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "link_floor.h"

namespace kadexa::bench {

namespace detail {

inline bool wait_for(int fd, short events) {
    pollfd p{fd, events, 0};
    return ::poll(&p, 1, 2000) > 0;
}

inline bool write_all(int fd, const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (!wait_for(fd, POLLOUT)) {
            return false;
        }
    }
    return true;
}

inline bool read_count(int fd, std::size_t count) {
    std::uint8_t buf[65536];
    while (count > 0) {
        if (!wait_for(fd, POLLIN)) return false;
        const ssize_t n = ::read(fd, buf, std::min(count, sizeof buf));
        if (n > 0) count -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace detail

// Seconds the replay took; negative when an answer did not come.
inline double bare_replay(int fd, const std::vector<Exchange>& script) {
    const auto t = std::chrono::steady_clock::now();
    for (const Exchange& e : script)
        if (!detail::write_all(fd, e.sent) || !detail::read_count(fd, e.answered)) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

}  // namespace kadexa::bench
