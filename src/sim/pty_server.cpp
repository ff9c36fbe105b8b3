#include "sim/pty_server.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace kadexa::sim {

namespace {

// While nobody has the terminal open the master reports a hang-up without pause, so the
// server looks again at this interval instead.
constexpr int kClosedPollMs = 20;
// A host that sends but does not read is not read either beyond this much unread answer,
// as a USB device stops taking data while its answers are not collected.
constexpr std::size_t kMaxUnreadAnswers = 1 << 20;
// Small reads keep the answers one read can produce small.
constexpr std::size_t kReadSize = 4096;
// The terminal stays a moment after the last answer, so that the host can read it.
constexpr std::uint64_t kUnplugLingerMs = 200;

int baud_of(speed_t speed) {
    static const std::pair<speed_t, int> table[] = {
        {B50, 50},       {B75, 75},         {B110, 110},       {B134, 134},       {B150, 150},
        {B200, 200},     {B300, 300},       {B600, 600},       {B1200, 1200},     {B1800, 1800},
        {B2400, 2400},   {B4800, 4800},     {B9600, 9600},     {B19200, 19200},   {B38400, 38400},
        {B57600, 57600}, {B115200, 115200}, {B230400, 230400}, {B460800, 460800}, {B921600, 921600},
    };
    for (const auto& [s, baud] : table)
        if (s == speed) return baud;
    return -1;
}

// A pty forces 8 data bits and clears PARENB, but keeps PARODD and CMSPAR: mark parity
// shows as both, none as neither (even parity looks like none and passes).
LineParity parity_of(tcflag_t cflag) {
    const tcflag_t bits = cflag & (PARODD | CMSPAR);
    if (bits == (PARODD | CMSPAR)) return LineParity::Mark;
    return bits == 0 ? LineParity::None : LineParity::Other;
}

LineConfig line_of(const termios& t) {
    LineConfig line;
    line.baud = baud_of(cfgetospeed(&t));
    line.stop_bits = (t.c_cflag & CSTOPB) ? 2 : 1;
    line.parity = parity_of(t.c_cflag);
    return line;
}

Micros steady_us() {
    using namespace std::chrono;
    return static_cast<Micros>(
        duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

PtyServer::~PtyServer() {
    if (master_ >= 0) ::close(master_);
}

Micros PtyServer::now_us() const {
    return steady_us() - start_us_;
}

std::uint64_t PtyServer::now_ms() const {
    return now_us() / kMs;
}

std::string PtyServer::open(std::string& error) {
    int slave = -1;
    char name[256] = {};
    if (openpty(&master_, &slave, name, nullptr, nullptr) != 0) {
        error = std::string("openpty failed: ") + std::strerror(errno);
        return {};
    }
    // Raw and at a speed no generation uses, so a host that sets nothing is not answered.
    termios t{};
    tcgetattr(slave, &t);
    cfmakeraw(&t);
    cfsetispeed(&t, B38400);
    cfsetospeed(&t, B38400);
    tcsetattr(slave, TCSANOW, &t);
    ::close(slave);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    start_us_ = steady_us();
    return name;
}

bool PtyServer::host_present() {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, 0) < 0) return host_open_;
    return !(p.revents & POLLHUP) || (p.revents & POLLIN);
}

bool PtyServer::backed_up() const {
    return out_.size() + card_.queued_output() > kMaxUnreadAnswers;
}

void PtyServer::read_host() {
    std::uint8_t buffer[kReadSize];
    while (!backed_up()) {
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n > 0) {
            termios t{};
            if (tcgetattr(master_, &t) == 0) card_.set_line(line_of(t), false);
            card_.receive_at(std::span(buffer, static_cast<std::size_t>(n)), now_us());
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return;
        host_closed();  // EIO: the last holder of the terminal closed it
        return;
    }
}

void PtyServer::host_closed() {
    host_open_ = false;
    out_.clear();
    log_("[" + std::to_string(now_ms()) + " ms] the host closed the port");
}

void PtyServer::write_host() {
    while (!out_.empty()) {
        const ssize_t n = ::write(master_, out_.data(), out_.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // full: poll for room
        out_.erase(out_.begin(), out_.begin() + n);
    }
}

void PtyServer::run(int stop_fd, const std::function<void()>& on_unplug) {
    for (;;) {
        const Micros now_at = now_us();
        const std::uint64_t now = now_at / kMs;
        if (master_ >= 0 && !host_open_ && host_present()) {
            host_open_ = true;
            termios t{};
            tcgetattr(master_, &t);
            card_.set_line(line_of(t), true);
        }
        if (master_ >= 0 && host_open_) {
            Bytes due = card_.take_output_at(now_at);
            out_.insert(out_.end(), due.begin(), due.end());
            write_host();
        }
        if (master_ >= 0 && !card_.connected() && out_.empty() && unplug_at_ == 0)
            unplug_at_ = now + kUnplugLingerMs;
        if (master_ >= 0 && unplug_at_ && now >= unplug_at_) {
            log_("[" + std::to_string(now) + " ms] unplugged: the terminal is gone");
            ::close(master_);
            master_ = -1;
            on_unplug();
        }

        // Waits to the microsecond: the link paces answers finer than a millisecond.
        Micros timeout_us = kNoTime;
        const Micros due = card_.next_output_at();
        if (master_ >= 0 && host_open_ && due != kNoTime)
            timeout_us = due > now_at ? std::min<Micros>(due - now_at, 1000 * kMs) : 0;
        if (master_ >= 0 && !host_open_) timeout_us = kClosedPollMs * kMs;
        if (master_ >= 0 && unplug_at_) timeout_us = kUnplugLingerMs * kMs;
        timespec wait{static_cast<time_t>(timeout_us / 1'000'000),
                      static_cast<long>(timeout_us % 1'000'000 * 1000)};

        pollfd fds[2] = {{stop_fd, POLLIN, 0}, {-1, 0, 0}};
        if (master_ >= 0 && host_open_) {
            const short in = backed_up() ? 0 : POLLIN;
            fds[1] = {master_, static_cast<short>(in | (out_.empty() ? 0 : POLLOUT)), 0};
        }
        if (ppoll(fds, 2, timeout_us == kNoTime ? nullptr : &wait, nullptr) < 0 && errno != EINTR) {
            log_(std::string("poll failed: ") + std::strerror(errno));
            return;
        }
        if (fds[0].revents) return;
        if (fds[1].revents & (POLLIN | POLLERR))
            read_host();
        else if (fds[1].revents & POLLHUP)
            host_closed();
    }
}

}  // namespace kadexa::sim
