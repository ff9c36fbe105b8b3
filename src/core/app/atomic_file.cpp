// Writes through a temporary file in the target's folder, so a failed or interrupted write
// never leaves a partial target and never destroys the old one.
#include "core/app/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace kadexa {

namespace {

ssize_t system_write(int fd, const void* data, std::size_t size) {
    return ::write(fd, data, size);
}

// A target that is a symbolic link is written where the link points, as opening it would.
std::string resolved_target(const std::string& target) {
    std::error_code ec;
    const auto resolved = std::filesystem::weakly_canonical(target, ec);
    return ec || resolved.empty() ? target : resolved.string();
}

// The process's umask as the system reports it. Setting and restoring it with umask(2)
// would race with another thread writing a file at the same time and could leave the
// process with no umask at all; unknown, the usual 022 is taken.
mode_t process_umask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (const auto mask = parse_status_umask(line)) return *mask;
    return 022;
}

// The mode a plain open(O_CREAT, 0666) would give: the old file's, or 0666 less the umask.
mode_t new_file_mode(const std::string& target) {
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) return st.st_mode & 07777;
    return 0666 & ~process_umask();
}

// The rename is on the disk only once the folder holding it is synced; a file system that
// cannot sync a folder (EINVAL) makes renames as safe as it can.
int sync_parent_folder(const std::string& path) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int err = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return err == EINVAL ? 0 : err;
}

}  // namespace

std::string not_a_regular_file(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return {};
    if (S_ISDIR(st.st_mode)) return "it is a folder, not a regular file";
    if (S_ISCHR(st.st_mode)) return "it is a character device, not a regular file";
    if (S_ISBLK(st.st_mode)) return "it is a block device, not a regular file";
    if (S_ISFIFO(st.st_mode)) return "it is a FIFO, not a regular file";
    if (S_ISSOCK(st.st_mode)) return "it is a socket, not a regular file";
    return "it is not a regular file";
}

std::optional<mode_t> parse_status_umask(std::string_view line) {
    constexpr std::string_view kKey = "Umask:";
    if (line.substr(0, kKey.size()) != kKey) return std::nullopt;
    line.remove_prefix(kKey.size());
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (line.empty() || line.size() > 4) return std::nullopt;
    mode_t mask = 0;
    for (const char c : line) {
        if (c < '0' || c > '7') return std::nullopt;
        mask = static_cast<mode_t>(mask * 8 + static_cast<mode_t>(c - '0'));
    }
    return mask & 0777;
}

AtomicFile::AtomicFile(std::string target, WriteCall write_call)
    : target_(resolved_target(target)), write_call_(write_call ? write_call : system_write) {
    error_ = not_a_regular_file(target_);
    if (!ok()) return;
    temp_ = target_ + ".part-XXXXXX";
    fd_ = ::mkostemp(temp_.data(), O_CLOEXEC);
    if (fd_ < 0) {
        fail(errno);
        temp_.clear();
        return;
    }
    if (::fchmod(fd_, new_file_mode(target_)) != 0) fail(errno);
}

AtomicFile::~AtomicFile() {
    discard();
}

void AtomicFile::fail(int err) {
    if (error_.empty()) error_ = std::strerror(err);
}

bool AtomicFile::write(std::span<const std::uint8_t> bytes) {
    if (fd_ < 0 || !ok()) return false;
    while (!bytes.empty()) {
        const ssize_t n = write_call_(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            fail(n < 0 ? errno : ENOSPC);
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(n));
        written_ += static_cast<std::uint64_t>(n);
    }
    return true;
}

bool AtomicFile::write_at(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    if (fd_ < 0 || !ok()) return false;
    if (offset > written_ || bytes.size() > written_ - offset) {
        fail(EINVAL);
        return false;
    }
    while (!bytes.empty()) {
        const ssize_t n = ::pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            fail(n < 0 ? errno : ENOSPC);
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(n));
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

bool AtomicFile::write(std::string_view text) {
    return write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

bool AtomicFile::commit() {
    if (fd_ < 0 || !ok()) {
        discard();
        return false;
    }
    if (::fsync(fd_) != 0) fail(errno);
    if (::close(fd_) != 0) fail(errno);
    fd_ = -1;
    // A node may have been put in the target's place while the bytes were written.
    if (ok()) error_ = not_a_regular_file(target_);
    if (ok() && std::rename(temp_.c_str(), target_.c_str()) != 0) fail(errno);
    if (!ok()) {
        discard();
        return false;
    }
    temp_.clear();
    if (const int err = sync_parent_folder(target_)) fail(err);
    return ok();
}

void AtomicFile::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
}

std::string write_file_atomically(const std::string& target, std::span<const std::uint8_t> bytes,
                                  WriteCall write_call) {
    AtomicFile out(target, write_call);
    if (out.write(bytes) && out.commit()) return {};
    return out.error();
}

bool same_file(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

}  // namespace kadexa
