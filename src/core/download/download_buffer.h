// DownloadBuffer: the bytes of the file being downloaded, from offset 0. The partial file on
// disk holds the saved prefix; only the bytes received since the last save are in memory, so a
// save appends the new bytes and memory stays flat whatever the file's size.
// Example: DownloadBuffer b(path + ".tmp"); b.start_at(resume); b.append(bytes); b.save_prefix(n);
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kadexa::dl {

class DownloadBuffer {
public:
    explicit DownloadBuffer(std::string partial_path) : partial_path_(std::move(partial_path)) {}
    ~DownloadBuffer();
    DownloadBuffer(const DownloadBuffer&) = delete;
    DownloadBuffer& operator=(const DownloadBuffer&) = delete;

    // The partial file's size: 0 when there is none, -1 when it cannot be read.
    std::int64_t partial_size() const;
    // The request's bytes land from offset start on; the partial file's bytes from there on
    // are given up, on disk at the first save.
    void start_at(std::int64_t start);
    // Bytes received, in order.
    void append(std::span<const std::byte> bytes);
    // The partial file becomes the first length bytes (length is not below the last save's,
    // nor past what has been received). false on a write failure, error() then says why.
    bool save_prefix(std::int64_t length);
    // Everything received makes the file final_path; the partial file is gone afterwards.
    bool finish(const std::string& final_path);
    const std::string& error() const { return error_; }

private:
    bool open_partial();
    bool write_at(std::int64_t offset, const std::byte* data, std::size_t size);
    bool fail(const char* what);

    std::string partial_path_;
    int fd_ = -1;
    std::int64_t base_ = 0;        // offset of tail_'s first byte; the partial file ends here
    std::vector<std::byte> tail_;  // received and not yet saved
    std::string error_;
};

}  // namespace kadexa::dl
