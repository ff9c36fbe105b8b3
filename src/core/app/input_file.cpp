// Positional reads of a regular file with the reason of any failure kept for the message.
#include "core/app/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

namespace kadexa::files {

InputFile::InputFile(const std::string& path) {
    // Non-blocking, so that a FIFO or a terminal is refused instead of waited on.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) {
        error_ = std::strerror(errno);
        return;
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        error_ = std::strerror(errno);
    } else if (S_ISDIR(st.st_mode)) {
        error_ = std::strerror(EISDIR);
    } else if (!S_ISREG(st.st_mode)) {
        error_ = "not a regular file";
    } else {
        size_ = static_cast<std::uint64_t>(st.st_size);
    }
}

InputFile::~InputFile() {
    if (fd_ >= 0) ::close(fd_);
}

std::size_t InputFile::read_at(std::uint64_t offset, std::span<std::uint8_t> out) {
    std::size_t done = 0;
    while (ok() && done < out.size()) {
        const ssize_t n =
            ::pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error_ = std::strerror(errno);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

BoundedRead check_bounded(InputFile& in, const ReadLimits& limits, std::uint64_t& size) {
    using Status = BoundedRead::Status;
    BoundedRead r;
    std::uint8_t head[kHeadBytes];
    // Files of the proc kind report size 0 and still have bytes (or fail to give them), so
    // the start is read whatever the size says.
    const std::size_t head_len = in.read_at(0, head);
    if (!in.ok()) {
        r.reason = in.error();
        return r;
    }
    if (limits.head_ok && !limits.head_ok(std::span(head, head_len))) {
        r.status = Status::WrongStart;
        return r;
    }
    size = std::max<std::uint64_t>(in.size(), head_len);
    if (size > limits.max_bytes) {
        r.status = Status::TooLarge;
        return r;
    }
    r.status = Status::Ok;
    return r;
}

BoundedRead read_bounded(const std::string& path, const ReadLimits& limits) {
    InputFile in(path);
    std::uint64_t size = 0;
    BoundedRead r = check_bounded(in, limits, size);
    if (!r.ok()) return r;
    try {
        r.bytes.resize(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
        r.status = BoundedRead::Status::Unreadable;
        r.reason = std::strerror(ENOMEM);
        return r;
    }
    r.bytes.resize(in.read_at(0, r.bytes));
    if (!in.ok()) {
        r.status = BoundedRead::Status::Unreadable;
        r.reason = in.error();
        r.bytes.clear();
    }
    return r;
}

}  // namespace kadexa::files
