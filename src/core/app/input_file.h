// InputFile and read_bounded: how every software file is read. The first bytes are looked at
// before anything else, the size is bounded by what the format can hold, and the rest comes
// in with one sized read; a read error is a reason, never an exception.
// Example: auto r = read_bounded(path, {.max_bytes = n}); if (!r.ok()) say(r.reason);
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace kadexa::files {

// An open regular file read by position.
class InputFile {
public:
    explicit InputFile(const std::string& path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // False when the file cannot be opened, is not a regular file, or a read failed.
    bool ok() const { return error_.empty(); }
    // Why ("Is a directory", "Input/output error"); empty while ok().
    const std::string& error() const { return error_; }
    std::uint64_t size() const { return size_; }
    // Reads up to out.size() bytes at offset; the count, short only at the end or on an
    // error (which error() then names).
    std::size_t read_at(std::uint64_t offset, std::span<std::uint8_t> out);

private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
    std::string error_;
};

// Enough of a file's start for every format's signature or first tag pairs.
inline constexpr std::size_t kHeadBytes = 16;

struct ReadLimits {
    std::uint64_t max_bytes = 0;
    // Judges the first kHeadBytes (fewer for a short file); false rejects the file unread.
    std::function<bool(std::span<const std::uint8_t> head)> head_ok{};
};

struct BoundedRead {
    enum class Status { Ok, Unreadable, WrongStart, TooLarge };
    Status status = Status::Unreadable;
    std::string reason;  // for Unreadable
    std::vector<std::uint8_t> bytes;
    bool ok() const { return status == Status::Ok; }
};

[[nodiscard]] BoundedRead read_bounded(const std::string& path, const ReadLimits& limits);

// The checks of read_bounded on an open file, reading no more than its start: status Ok and
// `size` the bytes to read, or why the file is refused. For a reader that streams the rest.
[[nodiscard]] BoundedRead check_bounded(InputFile& in, const ReadLimits& limits,
                                        std::uint64_t& size);

}  // namespace kadexa::files
