// The card's flash: 64 KB blocks by number, only those ever written kept; a block that is
// not kept reads as erased (0xFF). Optionally mirrored to a backing (the image file).
//
// Example: SparseStore s; s.program_and(3, 0, data); auto [sum, x] = s.sums(3);
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <utility>

#include "sim/sim_types.h"

namespace kadexa::sim {

using BlockKey = std::uint64_t;
inline constexpr std::uint32_t kBlockSize = 65536;
using Block = std::array<std::uint8_t, kBlockSize>;

// Where changes are persisted; every call describes the block's new content.
class StoreBacking {
public:
    virtual ~StoreBacking() = default;
    // Bytes [offset, offset + bytes.size()) of block key now hold bytes.
    virtual void write(BlockKey key, std::uint32_t offset, std::span<const std::uint8_t> bytes) = 0;
    // The whole block is erased.
    virtual void erase(BlockKey key) = 0;
    // Every block is erased.
    virtual void erase_all() = 0;
};

class SparseStore {
public:
    void set_backing(StoreBacking* backing) { backing_ = backing; }

    // offset + out.size() must not exceed the block size (callers stay inside one block).
    void read(BlockKey key, std::uint32_t offset, std::span<std::uint8_t> out) const;
    Bytes read_block(BlockKey key) const;
    // NOR programming: each byte becomes old AND new.
    void program_and(BlockKey key, std::uint32_t offset, std::span<const std::uint8_t> bytes);
    // Managed storage: the bytes are replaced.
    void replace(BlockKey key, std::uint32_t offset, std::span<const std::uint8_t> bytes);
    void erase(BlockKey key);
    void erase_part(BlockKey key, std::uint32_t offset, std::uint32_t length);
    // Erases blocks first .. last - 1.
    void erase_range(BlockKey first, BlockKey last);
    void erase_all();
    // 8-bit sum and 8-bit XOR of a whole block.
    std::pair<std::uint8_t, std::uint8_t> sums(BlockKey key) const;

    std::size_t kept_blocks() const { return blocks_.size(); }
    // Loading from a backing: sets the block without writing it back.
    void load(BlockKey key, std::unique_ptr<Block> block) { blocks_[key] = std::move(block); }

private:
    Block& writable(BlockKey key);

    std::map<BlockKey, std::unique_ptr<Block>> blocks_;
    StoreBacking* backing_ = nullptr;
};

}  // namespace kadexa::sim
