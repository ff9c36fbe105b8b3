// The card's flash persisted between runs, like a real card between pluggings: a header
// and one record (block number, 64 KB) per block ever written, so a big card costs only
// what was written. Records are updated in place; a chip erase empties the file.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "sim/sparse_store.h"

namespace kadexa::sim {

class ImageFile;

struct ImageOpen {
    std::unique_ptr<ImageFile> file;
    std::string error;  // set when file is null
};

class ImageFile final : public StoreBacking {
public:
    using ErrorSink = std::function<void(const std::string&)>;

    // Opens or creates path for a card of this generation and loads its blocks into store
    // (blocks for which valid() is false are skipped; a torn last record is dropped).
    static ImageOpen open(const std::string& path, int generation, SparseStore& store,
                          const std::function<bool(BlockKey)>& valid, ErrorSink on_error);
    ~ImageFile() override;
    ImageFile(const ImageFile&) = delete;
    ImageFile& operator=(const ImageFile&) = delete;

    void write(BlockKey key, std::uint32_t offset, std::span<const std::uint8_t> bytes) override;
    void erase(BlockKey key) override;
    void erase_all() override;

private:
    ImageFile(int fd, ErrorSink on_error) : fd_(fd), on_error_(std::move(on_error)) {}
    void put(std::uint64_t position, std::span<const std::uint8_t> bytes);
    std::uint64_t slot_for(BlockKey key);

    int fd_;
    ErrorSink on_error_;
    bool failed_ = false;
    std::unordered_map<BlockKey, std::uint64_t> slots_;  // block -> record position
    std::uint64_t end_ = 0;
};

}  // namespace kadexa::sim
