// PtyServer: serves one cartridge on a new pseudo-terminal in real time. It reads the line
// settings the host set on the terminal from the master side for every chunk it receives,
// and treats the host closing the terminal as the port being closed.
// Platform-specific (POSIX openpty, termios; Linux pty semantics).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "sim/cartridge.h"

namespace kadexa::sim {

class PtyServer {
public:
    using Log = std::function<void(const std::string&)>;

    PtyServer(Cartridge& card, Log log) : card_(card), log_(std::move(log)) {}
    ~PtyServer();
    PtyServer(const PtyServer&) = delete;
    PtyServer& operator=(const PtyServer&) = delete;

    // Makes the terminal; returns the path the host opens, or empty with error set.
    std::string open(std::string& error);
    // Serves until stop_fd becomes readable. on_unplug runs once if the card unplugs.
    void run(int stop_fd, const std::function<void()>& on_unplug);

private:
    Micros now_us() const;
    std::uint64_t now_ms() const;
    bool host_present();
    bool backed_up() const;
    void read_host();
    void host_closed();
    void write_host();

    Cartridge& card_;
    Log log_;
    int master_ = -1;
    bool host_open_ = false;
    Micros start_us_ = 0;
    std::uint64_t unplug_at_ = 0;  // when the terminal goes after an unplug
    Bytes out_;                    // answer bytes due but not yet taken by the terminal
};

}  // namespace kadexa::sim
