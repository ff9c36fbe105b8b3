// The partial file kept by appending: a save writes only the bytes since the last one.
#include "core/download/download_buffer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/app/atomic_file.h"

namespace kadexa::dl {

DownloadBuffer::~DownloadBuffer() {
    if (fd_ >= 0) ::close(fd_);
}

std::int64_t DownloadBuffer::partial_size() const {
    struct stat st {};
    if (::stat(partial_path_.c_str(), &st) != 0) return errno == ENOENT ? 0 : -1;
    // A directory or device under that name has no size to resume from, so it counts as
    // unreadable.
    if (!S_ISREG(st.st_mode)) return -1;
    return static_cast<std::int64_t>(st.st_size);
}

void DownloadBuffer::start_at(std::int64_t start) {
    base_ = start < 0 ? 0 : start;
    tail_.clear();
}

void DownloadBuffer::append(std::span<const std::byte> bytes) {
    tail_.insert(tail_.end(), bytes.begin(), bytes.end());
}

// Must directly follow the failed call, before anything else can change errno. It returns false so
// that callers can report and leave in one statement.
bool DownloadBuffer::fail(const char* what) {
    error_ = std::string(what) + ": " + std::strerror(errno);
    return false;
}

// Opened at the first save, cut to the resume point: until then the old partial file stays
// whole, as a failure before any save must leave it.
bool DownloadBuffer::open_partial() {
    if (fd_ >= 0) return true;
    // A FIFO would block the open, a device would take the bytes.
    if (const std::string why = not_a_regular_file(partial_path_); !why.empty()) {
        error_ = "open: " + why;
        return false;
    }
    fd_ = ::open(partial_path_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) return fail("open");
    if (::ftruncate(fd_, static_cast<off_t>(base_)) != 0) return fail("truncate");
    return true;
}

// pwrite may take fewer bytes than offered: if 4096 of 10000 are written, the next round offers
// the other 5904 at offset + 4096.
bool DownloadBuffer::write_at(std::int64_t offset, const std::byte* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::pwrite(fd_, data, size, static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail("write");
        }
        data += n;
        size -= static_cast<std::size_t>(n);
        offset += n;
    }
    return true;
}

bool DownloadBuffer::save_prefix(std::int64_t length) {
    const auto held = static_cast<std::int64_t>(tail_.size());
    // With base_ at 1000 and 500 bytes held, a length of 2000 becomes 1500.
    if (length > base_ + held) length = base_ + held;
    // Nothing new to write, but the file is still created and cut to base_.
    if (length <= base_) return open_partial();
    if (!open_partial()) return false;
    const auto count = static_cast<std::size_t>(length - base_);
    if (!write_at(base_, tail_.data(), count)) return false;
    // The bytes leave memory and base_ moves only after the write succeeded, so a failed save can
    // be repeated from the same offset.
    tail_.erase(tail_.begin(), tail_.begin() + static_cast<std::ptrdiff_t>(count));
    base_ = length;
    return true;
}

bool DownloadBuffer::finish(const std::string& final_path) {
    if (!open_partial()) return false;
    if (!write_at(base_, tail_.data(), tail_.size())) return false;
    base_ += static_cast<std::int64_t>(tail_.size());
    tail_.clear();
    tail_.shrink_to_fit();
    if (::ftruncate(fd_, static_cast<off_t>(base_)) != 0) return fail("truncate");
    if (::fsync(fd_) != 0) return fail("sync");
    ::close(fd_);
    fd_ = -1;
    if (const std::string why = not_a_regular_file(final_path); !why.empty()) {
        error_ = "rename: " + why;
        return false;
    }
    if (std::rename(partial_path_.c_str(), final_path.c_str()) != 0) return fail("rename");
    return true;
}

}  // namespace kadexa::dl
