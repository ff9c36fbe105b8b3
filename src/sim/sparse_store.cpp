/*
 * Keeps flash contents as a map that holds only blocks that have been written; an absent block
 * reads as 0xFF, the erased state. Changes are made in memory first and then passed to the backing
 * store, when there is one.
 */
#include "sim/sparse_store.h"

#include <algorithm>

namespace kadexa::sim {

void SparseStore::read(BlockKey key, std::uint32_t offset, std::span<std::uint8_t> out) const {
    auto it = blocks_.find(key);
    if (it == blocks_.end()) {
        std::fill(out.begin(), out.end(), 0xFF);
        return;
    }
    // Callers must keep offset plus length within one block, here and in the writes below.
    std::copy_n(it->second->begin() + offset, out.size(), out.begin());
}

Bytes SparseStore::read_block(BlockKey key) const {
    Bytes bytes(kBlockSize);
    read(key, 0, bytes);
    return bytes;
}

// Creates a missing block in the erased state, so the bytes around a partial write still read
// 0xFF.
Block& SparseStore::writable(BlockKey key) {
    auto& slot = blocks_[key];
    if (!slot) {
        slot = std::make_unique<Block>();
        slot->fill(0xFF);
    }
    return *slot;
}

void SparseStore::program_and(BlockKey key, std::uint32_t offset,
                              std::span<const std::uint8_t> bytes) {
    Block& block = writable(key);
    // Programming can only clear bits: 0x3C written over 0xF0 leaves 0x30. The backing store
    // therefore gets the merged bytes, not the input.
    for (std::size_t i = 0; i < bytes.size(); ++i) block[offset + i] &= bytes[i];
    if (backing_) backing_->write(key, offset, std::span(block).subspan(offset, bytes.size()));
}

void SparseStore::replace(BlockKey key, std::uint32_t offset, std::span<const std::uint8_t> bytes) {
    Block& block = writable(key);
    std::copy(bytes.begin(), bytes.end(), block.begin() + offset);
    if (backing_) backing_->write(key, offset, bytes);
}

void SparseStore::erase(BlockKey key) {
    // The map's erase returns how many entries it removed, so a block that was never stored does
    // not touch the backing store.
    if (blocks_.erase(key) && backing_) backing_->erase(key);
}

void SparseStore::erase_part(BlockKey key, std::uint32_t offset, std::uint32_t length) {
    auto it = blocks_.find(key);
    if (it == blocks_.end()) return;
    std::fill_n(it->second->begin() + offset, length, 0xFF);
    if (backing_) backing_->write(key, offset, std::span(*it->second).subspan(offset, length));
}

// The range is half-open: last itself is kept. Only stored blocks are visited, so a wide range
// over a nearly empty card is cheap.
void SparseStore::erase_range(BlockKey first, BlockKey last) {
    auto it = blocks_.lower_bound(first);
    while (it != blocks_.end() && it->first < last) {
        // The key is used before the entry goes, because erasing it invalidates the iterator.
        if (backing_) backing_->erase(it->first);
        it = blocks_.erase(it);
    }
    if (blocks_.empty() && backing_) backing_->erase_all();  // an empty card, an empty file
}

void SparseStore::erase_all() {
    blocks_.clear();
    if (backing_) backing_->erase_all();
}

std::pair<std::uint8_t, std::uint8_t> SparseStore::sums(BlockKey key) const {
    auto it = blocks_.find(key);
    if (it == blocks_.end()) return {0, 0};  // 65536 bytes of 0xFF sum and XOR to 0
    std::uint8_t sum = 0, x = 0;
    for (std::uint8_t b : *it->second) {
        // Both results wrap to 8 bits: 0xFF and 0x02 sum to 0x01 and XOR to 0xFD.
        sum = static_cast<std::uint8_t>(sum + b);
        x ^= b;
    }
    return {sum, x};
}

}  // namespace kadexa::sim
