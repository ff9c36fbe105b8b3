// read_bounded and InputFile: a file is judged by its first bytes and its size before it is
// read, and every way a read can fail is a reason, not an exception.
#include "core/app/input_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "core/files/bn_decode.h"
#include "support/temp_dir.h"

namespace kadexa::files {
namespace {

using Status = BoundedRead::Status;

constexpr std::uint64_t kEightGiB = std::uint64_t{8} << 30;

void write_text(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A file of `size` bytes that takes no disk space: all but `start` are a hole.
std::string sparse_file(const test::TempDir& dir, const std::string& start, std::uint64_t size) {
    const std::string path = dir.path() + "sparse";
    write_text(path, start);
    EXPECT_EQ(::truncate(path.c_str(), static_cast<off_t>(size)), 0);
    return path;
}

TEST(ReadBounded, WhatCannotBeReadGivesTheReason) {
    test::TempDir dir;
    const std::string fifo = dir.path() + "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string path;
        const char* reason;
        const char* why;
    };
    const Case cases[] = {
        {dir.path(), "Is a directory", "a directory"},
        {dir.path() + "missing", "No such file or directory", "a file that is not there"},
        {"/proc/self/mem", "Input/output error", "a file whose read fails"},
        {fifo, "not a regular file", "a FIFO, which must not be waited on"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const BoundedRead r = read_bounded(c.path, {.max_bytes = 1 << 20});
        EXPECT_EQ(r.status, Status::Unreadable);
        EXPECT_EQ(r.reason, c.reason);
        EXPECT_TRUE(r.bytes.empty());
    }
}

TEST(ReadBounded, AFileWithinItsBoundIsReadWhole) {
    test::TempDir dir;
    const std::string path = dir.path() + "small";
    write_text(path, "0123456789abcdefXYZ");
    const BoundedRead r = read_bounded(path, {.max_bytes = 19});
    ASSERT_EQ(r.status, Status::Ok);
    EXPECT_EQ(std::string(r.bytes.begin(), r.bytes.end()), "0123456789abcdefXYZ");
    EXPECT_EQ(read_bounded(path, {.max_bytes = 18}).status, Status::TooLarge);
}

// 8 GB that are not a .bn file are refused from their first bytes, and 8 GB that start like
// one from their size: neither is read (a sparse file, so the test writes nothing big).
TEST(ReadBounded, AHugeFileIsJudgedWithoutReadingIt) {
    test::TempDir dir;
    struct Case {
        const char* start;
        Status status;
        const char* why;
    };
    constexpr Case kCases[] = {
        {"", Status::WrongStart, "zeros have no tag pair"},
        {"\xD0\x2F", Status::TooLarge, "a header tag pair, then far too much"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        const std::string path = sparse_file(dir, c.start, kEightGiB);
        const BoundedRead r = read_bounded(
            path, {.max_bytes = bn_max_file_bytes(2048 * 65536), .head_ok = bn_head_plausible});
        EXPECT_EQ(r.status, c.status);
        EXPECT_TRUE(r.bytes.empty());
    }
}

TEST(InputFile, ReadsByPositionAndStopsAtTheEnd) {
    test::TempDir dir;
    const std::string path = dir.path() + "f";
    write_text(path, "abcdef");
    InputFile in(path);
    ASSERT_TRUE(in.ok()) << in.error();
    EXPECT_EQ(in.size(), 6u);
    std::array<std::uint8_t, 4> out{};
    EXPECT_EQ(in.read_at(4, out), 2u);
    EXPECT_EQ(out[0], 'e');
    EXPECT_EQ(in.read_at(6, out), 0u);
    EXPECT_TRUE(in.ok());
}

TEST(BnHead, ATagPairMustBeAmongTheFirstFourPairs) {
    struct Case {
        std::array<std::uint8_t, 10> head;
        bool plausible;
        const char* why;
    };
    constexpr Case kCases[] = {
        {{0xD0, 0x2F}, true, "a short-form header tag at the start"},
        {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xD1, 0x2F}, true, "a long-form tag in pair 4"},
        {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xD0, 0x2F},
         false,
         "a tag in pair 5 is too late"},
        {{0x00, 0xD0, 0x2F, 0x00}, false, "a tag at an odd offset is not looked for"},
        {{}, false, "zeros"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(bn_head_plausible(c.head), c.plausible);
    }
    EXPECT_FALSE(bn_head_plausible(std::span<const std::uint8_t>()));
}

}  // namespace
}  // namespace kadexa::files
