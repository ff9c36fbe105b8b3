// Platform-specific (Linux): the serial port over termios + poll(), and the busy-port lookup
// through /proc. Never PARMRK: it would double every 0xFF the cartridge sends.
#include "core/link/termios_port.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace kadexa {
namespace {

// A chunk never grows beyond this, even when the line never falls quiet.
constexpr std::size_t kMaxChunk = 65536;

// The error number comes in as an argument, so a caller can save errno before cleanup changes it.
// The detail reads like "open: Permission denied".
OpenResult failure(OpenError kind, const char* call, int err) {
    return {kind, std::string(call) + ": " + std::strerror(err)};
}

// ENODEV and ENXIO mean that the path exists with no device behind it, so they count as NotFound
// just like a missing path.
OpenError classify_open_errno(int err) {
    switch (err) {
        case EACCES:
        case EPERM:
            return OpenError::PermissionDenied;
        case EBUSY:
            return OpenError::Busy;
        case ENOENT:
        case ENODEV:
        case ENXIO:
            return OpenError::NotFound;
        default:
            return OpenError::Other;
    }
}

tcflag_t data_bits_flag(int bits) {
    switch (bits) {
        case 5:
            return CS5;
        case 6:
            return CS6;
        case 7:
            return CS7;
        default:
            return CS8;
    }
}

// Uses the steady clock, so setting the system time cannot stretch or cut a write deadline.
std::int64_t steady_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Applies the line settings; on failure returns the failed call and leaves errno set.
const char* apply_settings(int fd, const LineSettings& s, speed_t speed) {
    termios t{};
    if (::tcgetattr(fd, &t) != 0) return "tcgetattr";
    ::cfmakeraw(&t);
    // These flags would change or swallow binary data: IXON takes 0x11 and 0x13 as flow control,
    // and ISTRIP would turn 0x80 into 0x00.
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK | PARMRK | ISTRIP | IGNPAR);
    // CS5 to CS8 are values of one field, not separate bits, so CSIZE must be cleared before the
    // new size is ORed in.
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    // CREAD turns the receiver on; CLOCAL ignores the carrier line, so a device that never raises
    // it still works.
    t.c_cflag |= data_bits_flag(s.data_bits) | CREAD | CLOCAL;
    // CMSPAR makes the parity bit constant and PARODD then selects 1, which is mark parity.
    if (s.parity == Parity::Mark) t.c_cflag |= PARENB | PARODD | CMSPAR;
    if (s.stop_bits == 2) t.c_cflag |= CSTOPB;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    if (::cfsetispeed(&t, speed) != 0 || ::cfsetospeed(&t, speed) != 0) return "cfsetspeed";
    // The C library reports success when any part was taken, and EINVAL when a pty that
    // already had these settings drops PARENB again: the read-back below decides instead.
    // A pty clears PARENB by design, so parity cannot be checked there.
    if (::tcsetattr(fd, TCSANOW, &t) != 0 && errno != EINVAL) return "tcsetattr";
    termios back{};
    if (::tcgetattr(fd, &back) != 0) return "tcgetattr";
    const tcflag_t checked = CSIZE | CSTOPB | CRTSCTS;
    if (::cfgetospeed(&back) != speed || (back.c_cflag & checked) != (t.c_cflag & checked) ||
        (back.c_iflag & (IXON | IXOFF | PARMRK | ISTRIP)) != 0) {
        // The read-back itself succeeded, so errno says nothing about the mismatch; it is set here
        // because give_up builds its message from it.
        errno = EINVAL;
        return "tcsetattr";
    }
    return nullptr;
}

}  // namespace

// The B constants are codes, not the rates themselves, so a baud number cannot be passed on
// directly. An unlisted rate gives nullopt, and open() then stops before touching the device.
std::optional<unsigned> termios_speed(int baud) {
    switch (baud) {
        case 1200:
            return B1200;
        case 2400:
            return B2400;
        case 4800:
            return B4800;
        case 9600:
            return B9600;
        case 19200:
            return B19200;
        case 38400:
            return B38400;
        case 57600:
            return B57600;
        case 115200:
            return B115200;
        case 230400:
            return B230400;
        case 460800:
            return B460800;
        case 921600:
            return B921600;
        default:
            return std::nullopt;
    }
}

// The loop keeps a pointer to this object until the destructor removes it, so the loop must
// outlive the port.
TermiosPort::TermiosPort(EventLoop& loop) : loop_(loop) {
    loop_.add_source(this);
}

TermiosPort::~TermiosPort() {
    close();
    loop_.remove_source(this);
}

OpenResult TermiosPort::open(const std::string& name, const LineSettings& settings) {
    // Comes before the first check, so a failed open also leaves the port closed rather than on
    // its old device.
    close();
    const auto speed = termios_speed(settings.baud);
    if (!speed)
        return {OpenError::Other,
                "cfsetspeed: unsupported baud rate " + std::to_string(settings.baud)};
    // O_NONBLOCK keeps the open from waiting for a carrier and makes read and write return EAGAIN,
    // which the loops below depend on. O_NOCTTY stops the device from becoming the controlling
    // terminal.
    const int fd = ::open(name.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return failure(classify_open_errno(errno), "open", errno);

    const auto give_up = [fd](OpenError kind, const char* call) {
        // Saved first, because ::close may overwrite errno.
        const int err = errno;
        ::close(fd);
        return failure(kind, call, err);
    };
    // TIOCEXCL keeps later opens out; the lock also stops programs that lock but run as root.
    if (::ioctl(fd, TIOCEXCL) != 0)
        return give_up(errno == EBUSY ? OpenError::Busy : OpenError::Other, "ioctl(TIOCEXCL)");
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return give_up(errno == EWOULDBLOCK ? OpenError::Busy : OpenError::Other, "flock");
    if (const char* call = apply_settings(fd, settings, static_cast<speed_t>(*speed)))
        return give_up(OpenError::Other, call);
    int lines = TIOCM_DTR | TIOCM_RTS;
    // A pty has no modem lines and answers ENOTTY (or EINVAL): nothing to lower then.
    if (::ioctl(fd, TIOCMBIC, &lines) != 0 && errno != ENOTTY && errno != EINVAL)
        return give_up(OpenError::Other, "ioctl(TIOCMBIC)");
    ::tcflush(fd, TCIOFLUSH);  // bytes from before this open belong to nobody

    // The members change only after each step has passed; until then the descriptor is local and
    // give_up closes it.
    fd_ = fd;
    settings_ = settings;
    pending_.clear();
    return {};
}

void TermiosPort::close() {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
    // Bytes not yet delivered are dropped here, so dispatch() must call deliver() before close().
    pending_.clear();
}

// Loops until the driver has taken the whole block. After a false from inside the loop, part of
// the data may already have gone out.
bool TermiosPort::WriteCommData(const std::uint8_t* data, std::size_t length) {
    if (fd_ < 0 || data == nullptr || length == 0) return false;
    // Bits per byte on the line: start, data, optional parity and stop bits. 8 data bits with 2
    // stop bits make 11, or 12 with mark parity.
    const int bits =
        1 + settings_.data_bits + (settings_.parity == Parity::None ? 0 : 1) + settings_.stop_bits;
    // Time the block needs on the line, widened to 64 bits before multiplying: 65536 bytes of 11
    // bits at 115200 baud give 6257 ms. The deadline adds one second to that.
    const std::int64_t line_ms =
        static_cast<std::int64_t>(length) * bits * 1000 / std::max(settings_.baud, 1);
    const std::int64_t deadline = steady_ms() + line_ms + 1000;

    std::size_t done = 0;
    while (done < length) {
        const ssize_t n = ::write(fd_, data + done, length - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // EAGAIN means the output queue is full, so the code goes on to wait for room until the
        // deadline.
        if (n < 0 && errno != EAGAIN) return false;
        const std::int64_t left = deadline - steady_ms();
        if (left <= 0) return false;
        pollfd p{fd_, POLLOUT, 0};
        if (::poll(&p, 1, static_cast<int>(left)) < 0 && errno != EINTR) return false;
        if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) return false;
    }
    return true;
}

// The quiet interval counts from the last bytes read, so each new arrival moves it: bytes at 1000
// with a 10 ms interval are due at 1010.
std::uint64_t TermiosPort::due_ms() const {
    if (pending_.empty()) return kNever;
    return last_rx_ms_ + static_cast<std::uint64_t>(std::max(settings_.read_interval_ms, 0));
}

void TermiosPort::dispatch() {
    if (fd_ < 0) return;
    bool got = false;
    bool lost = false;
    std::uint8_t buf[4096];
    while (pending_.size() < kMaxChunk) {
        // Limits the read so that pending_ never passes kMaxChunk; what is left stays in the
        // driver for a later dispatch.
        const std::size_t room = std::min(sizeof buf, kMaxChunk - pending_.size());
        const ssize_t n = ::read(fd_, buf, room);
        if (n > 0) {
            pending_.insert(pending_.end(), buf, buf + n);
            got = true;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // With VMIN = VTIME = 0 a quiet line reads 0; EIO means the far end went away.
        if (n < 0 && errno != EAGAIN) lost = true;
        break;
    }
    if (!got && !lost) {
        // A read that returns nothing does not tell a quiet line from a hangup, so a poll with
        // zero timeout asks for the error flags.
        pollfd p{fd_, POLLIN, 0};
        lost = ::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL));
    }
    const std::uint64_t now = loop_.now_ms();
    // Must be set before due_ms() is tested below, or fresh bytes would be measured against the
    // old arrival time.
    if (got) last_rx_ms_ = now;
    // A chunk ends when the line is lost, the size limit is reached, the answer is whole or the
    // quiet interval has passed. Otherwise the bytes stay and gather more.
    if (!pending_.empty() &&
        (lost || pending_.size() >= kMaxChunk || answer_complete() || now >= due_ms()))
        deliver();
    // An unplugged adapter or a closed pty master: stop polling a descriptor that stays ready.
    if (lost) close();
}

bool TermiosPort::answer_complete() const {
    if (!answer_length_) return false;
    const std::size_t whole = answer_length_(pending_);
    // A length of 0 means unknown, which leaves the decision to the quiet interval. Surplus bytes
    // still count as complete.
    return whole > 0 && pending_.size() >= whole;
}

void TermiosPort::deliver() {
    std::vector<std::uint8_t> chunk;
    // pending_ is emptied before the receiver runs, so a receiver that closes or reopens the port
    // does not destroy the bytes it is reading.
    chunk.swap(pending_);
    if (receiver_) receiver_(chunk.data(), chunk.size());
}

namespace {

std::string user_name(uid_t uid) {
    passwd p{};
    passwd* found = nullptr;
    std::vector<char> buf(4096);
    // No entry, a failed lookup or an entry too large for the buffer all fall back to the number
    // as text.
    if (::getpwuid_r(uid, &p, buf.data(), buf.size(), &found) == 0 && found) return found->pw_name;
    return std::to_string(uid);
}

std::string group_name(gid_t gid) {
    group g{};
    group* found = nullptr;
    std::vector<char> buf(4096);
    if (::getgrgid_r(gid, &g, buf.data(), buf.size(), &found) == 0 && found) return found->gr_name;
    return std::to_string(gid);
}

}  // namespace

PortFacts system_port_facts(const std::string& device) {
    PortFacts facts;
    struct stat st {};
    if (::stat(device.c_str(), &st) != 0) {
        // Other failures, such as a directory that may not be searched, leave the kind Unknown.
        if (errno == ENOENT || errno == ENOTDIR) facts.kind = PortKind::Missing;
        return facts;
    }
    if (S_ISCHR(st.st_mode))
        facts.kind = PortKind::Terminal;
    else if (S_ISREG(st.st_mode))
        facts.kind = PortKind::Regular;
    else if (S_ISDIR(st.st_mode))
        facts.kind = PortKind::Directory;
    else if (S_ISFIFO(st.st_mode))
        facts.kind = PortKind::Fifo;
    else
        facts.kind = PortKind::Other;
    facts.owner = user_name(st.st_uid);
    facts.group = group_name(st.st_gid);
    facts.mode = st.st_mode & 07777u;
    // Looked up only for character devices, since the search walks the descriptors of the
    // processes in /proc.
    if (facts.kind == PortKind::Terminal) facts.holder = find_port_holder(device);
    return facts;
}

std::string find_port_holder(const std::string& device) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // The links in /proc hold resolved paths, so a device named through a symlink must be resolved
    // before comparing.
    const fs::path target = fs::canonical(device, ec);
    if (ec) return {};
    const std::string self = std::to_string(::getpid());
    for (const auto& proc : fs::directory_iterator("/proc", ec)) {
        const std::string pid = proc.path().filename().string();
        // Only all-digit names are processes. This process is skipped so that it never reports
        // itself as the holder.
        if (pid.empty() || !std::all_of(pid.begin(), pid.end(), ::isdigit) || pid == self) continue;
        // Another user's fd directory is often unreadable; the error code makes that an empty loop
        // instead of an exception, so an empty result means no holder was seen.
        std::error_code fd_ec;
        for (const auto& link : fs::directory_iterator(proc.path() / "fd", fd_ec)) {
            std::error_code link_ec;
            if (fs::read_symlink(link.path(), link_ec) != target || link_ec) continue;
            // The process may exit before its name is read; the name is then empty and "a program"
            // stands in.
            std::ifstream comm(proc.path() / "comm");
            std::string program;
            std::getline(comm, program);
            return (program.empty() ? "a program" : program) + " (pid " + pid + ")";
        }
    }
    return {};
}

}  // namespace kadexa
