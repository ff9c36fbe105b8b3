// AtomicFile: every file the program writes. The bytes go to a temporary file beside the
// target, are synced, and replace the target (its folder synced) only on commit().
// Example: AtomicFile out(path); out.write(bytes); if (!out.commit()) report(out.error());
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kadexa {

// The write call the file uses: write(2) unless a test injects a failing one.
using WriteCall = ssize_t (*)(int fd, const void* data, std::size_t size);

class AtomicFile {
public:
    // Creates the temporary file; error() says why when that fails. Only a regular file is
    // replaced: an existing target of another kind (device, FIFO, socket, folder) is refused.
    explicit AtomicFile(std::string target, WriteCall write_call = nullptr);
    // Without a successful commit() the temporary file is removed and the target kept.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    bool ok() const { return error_.empty(); }
    // Why the file cannot be written ("No space left on device"); empty while all is well.
    const std::string& error() const { return error_; }
    const std::string& target() const { return target_; }
    // Appends bytes; false (and error() set) at the first failure, which later calls keep.
    bool write(std::span<const std::uint8_t> bytes);
    bool write(std::string_view text);
    // Overwrites bytes already written from offset on (a header kept room for); false (and
    // error() set) when they do not lie within what was written, or at a failure.
    bool write_at(std::uint64_t offset, std::span<const std::uint8_t> bytes);
    // Syncs, renames over the target and syncs its folder; false with error() set when any
    // step failed (a failed folder sync leaves the new target in place).
    bool commit();
    // Drops what was written; the target is left as it was.
    void discard();

private:
    void fail(int err);

    std::string target_;
    std::string temp_;
    WriteCall write_call_;
    int fd_ = -1;
    std::uint64_t written_ = 0;
    std::string error_;
};

// Writes bytes as the whole new content of target; the reason on failure, empty on success.
std::string write_file_atomically(const std::string& target, std::span<const std::uint8_t> bytes,
                                  WriteCall write_call = nullptr);

// The mask of a "Umask:\t0022" line of /proc/self/status; nullopt for any other line.
std::optional<mode_t> parse_status_umask(std::string_view line);

// Why an existing path may not be replaced by a file: it is a device, a FIFO, a socket or a
// folder (renaming over a device node would replace the node itself, /dev/null as root).
// Empty for a regular file or a path that does not exist; links are followed.
std::string not_a_regular_file(const std::string& path);

// True when both paths name one existing file (same device and inode), links followed.
bool same_file(const std::string& a, const std::string& b);

}  // namespace kadexa
