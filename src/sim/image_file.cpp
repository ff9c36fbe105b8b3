/*
 * Keeps a card's blocks in one file of equal-sized records. open locks the file, checks or writes
 * the header and loads whole records, noting each block's position in slots_. Later writes find
 * their record through slot_for, which appends a new one at end_ the first time, and go out
 * through put. failed_ is shared by put and erase_all, so only the first error reaches on_error_.
 */
#include "sim/image_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kadexa::sim {

namespace {

constexpr char kMagic[16] = {'K', 'A', 'D', 'E', 'X', 'A', '-', 'S',
                             'I', 'M', '-', 'I', 'M', 'A', 'G', 'E'};
constexpr std::uint32_t kFormatVersion = 1;
constexpr std::uint64_t kHeaderSize = 32;
constexpr std::uint64_t kKeySize = 8;
constexpr std::uint64_t kRecordSize = kKeySize + kBlockSize;

void put_be(std::uint8_t* out, std::uint64_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i, value >>= 8) out[i] = static_cast<std::uint8_t>(value);
}

std::uint64_t get_be(const std::uint8_t* in, int bytes) {
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) value = value << 8 | in[i];
    return value;
}

bool read_exact(int fd, std::uint64_t position, std::uint8_t* out, std::size_t length) {
    while (length > 0) {
        // One call may deliver less than asked, so the loop goes on from where it stopped; 0 means
        // the file ended too early.
        const ssize_t n = pread(fd, out, length, static_cast<off_t>(position));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        out += n;
        position += static_cast<std::uint64_t>(n);
        length -= static_cast<std::size_t>(n);
    }
    return true;
}

bool write_exact(int fd, std::uint64_t position, const std::uint8_t* in, std::size_t length) {
    while (length > 0) {
        const ssize_t n = pwrite(fd, in, length, static_cast<off_t>(position));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        in += n;
        position += static_cast<std::uint64_t>(n);
        length -= static_cast<std::size_t>(n);
    }
    return true;
}

const Block& erased_block() {
    static const Block erased = [] {
        Block b;
        b.fill(0xFF);
        return b;
    }();
    return erased;
}

// Magic in bytes 0 to 15, version in 16 to 19, generation in 20 to 23; the last eight stay zero.
std::array<std::uint8_t, kHeaderSize> make_header(int generation) {
    std::array<std::uint8_t, kHeaderSize> header{};
    std::memcpy(header.data(), kMagic, sizeof kMagic);
    put_be(header.data() + 16, kFormatVersion, 4);
    put_be(header.data() + 20, static_cast<std::uint64_t>(generation), 4);
    return header;
}

}  // namespace

ImageOpen ImageFile::open(const std::string& path, int generation, SparseStore& store,
                          const std::function<bool(BlockKey)>& valid, ErrorSink on_error) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return {nullptr, "cannot open image " + path + ": " + std::strerror(errno)};
    // From here the object owns fd, so each early return closes it and with it drops the lock.
    std::unique_ptr<ImageFile> file(new ImageFile(fd, std::move(on_error)));
    // Locked before the size is read, so two simulators cannot both start the same new file.
    // LOCK_NB fails at once instead of waiting.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
        return {nullptr, "image " + path + " is in use by another simulator"};
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return {nullptr, "image " + path + " is not a regular file"};
    const auto expected = make_header(generation);
    const auto size = static_cast<std::uint64_t>(st.st_size);
    if (size == 0) {
        if (!write_exact(fd, 0, expected.data(), expected.size()))
            return {nullptr, "cannot write image " + path + ": " + std::strerror(errno)};
        file->end_ = kHeaderSize;
        return {std::move(file), {}};
    }
    std::array<std::uint8_t, kHeaderSize> header{};
    if (size < kHeaderSize || !read_exact(fd, 0, header.data(), header.size()) ||
        std::memcmp(header.data(), kMagic, sizeof kMagic) != 0 ||
        get_be(header.data() + 16, 4) != kFormatVersion)
        return {nullptr, path + " is not a kadexa-sim image"};
    const auto stored_generation = static_cast<int>(get_be(header.data() + 20, 4));
    if (stored_generation != generation)
        return {nullptr, "image " + path + " belongs to a generation " +
                             std::to_string(stored_generation) + " card, not generation " +
                             std::to_string(generation)};
    std::uint64_t position = kHeaderSize;
    std::uint8_t key_bytes[kKeySize];
    // Only whole records count. With 64 KB blocks a record is 65544 bytes, so a file of 65676
    // bytes holds one, ending at 65576, and the last 100 bytes are cut off below.
    while (position + kRecordSize <= size) {
        auto block = std::make_unique<Block>();
        if (!read_exact(fd, position, key_bytes, kKeySize) ||
            !read_exact(fd, position + kKeySize, block->data(), kBlockSize))
            break;
        const BlockKey key = get_be(key_bytes, kKeySize);
        // A skipped record keeps its place in the file but gets no slot.
        if (valid(key)) {
            file->slots_[key] = position;
            store.load(key, std::move(block));
        }
        position += kRecordSize;
    }
    // New records go to end_, which must lie on a record boundary for the next open.
    if (position != size && ftruncate(fd, static_cast<off_t>(position)) != 0)
        return {nullptr, "cannot repair image " + path + ": " + std::strerror(errno)};
    file->end_ = position;
    return {std::move(file), {}};
}

ImageFile::~ImageFile() {
    ::close(fd_);
}

void ImageFile::put(std::uint64_t position, std::span<const std::uint8_t> bytes) {
    // Later writes are still tried after a failure; only the report is left out.
    if (write_exact(fd_, position, bytes.data(), bytes.size()) || failed_) return;
    failed_ = true;  // reported once; the card keeps working from memory
    on_error_(std::string("writing the image failed: ") + std::strerror(errno));
}

std::uint64_t ImageFile::slot_for(BlockKey key) {
    auto it = slots_.find(key);
    if (it != slots_.end()) return it->second;
    const std::uint64_t position = end_;
    end_ += kRecordSize;
    slots_[key] = position;
    std::uint8_t key_bytes[kKeySize];
    put_be(key_bytes, key, kKeySize);
    put(position, key_bytes);
    // The first write may cover only part of the block; the rest must load as erased flash, 0xFF.
    put(position + kKeySize, erased_block());
    return position;
}

// Offset plus length must stay within the block, or the next record is overwritten.
void ImageFile::write(BlockKey key, std::uint32_t offset, std::span<const std::uint8_t> bytes) {
    put(slot_for(key) + kKeySize + offset, bytes);
}

void ImageFile::erase(BlockKey key) {
    auto it = slots_.find(key);
    if (it == slots_.end()) return;
    put(it->second + kKeySize, erased_block());
}

void ImageFile::erase_all() {
    slots_.clear();
    // Keeps the header, so the next block written gets the first record at 32 and the file still
    // opens for this generation.
    end_ = kHeaderSize;
    if (ftruncate(fd_, static_cast<off_t>(kHeaderSize)) != 0 && !failed_) {
        failed_ = true;
        on_error_(std::string("emptying the image failed: ") + std::strerror(errno));
    }
}

}  // namespace kadexa::sim
