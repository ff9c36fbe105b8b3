// DownloadBuffer: the partial file and the finished file are only ever regular files; a
// FIFO, a folder or a device in their place is refused and kept.
#include "core/download/download_buffer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/temp_dir.h"

namespace kadexa::dl {
namespace {

namespace fs = std::filesystem;

std::span<const std::byte> bytes_of(std::string_view s) {
    return std::as_bytes(std::span(s.data(), s.size()));
}

TEST(DownloadBuffer, APartialOrFinalPathThatIsNoRegularFileIsRefusedAndKept) {
    struct Case {
        bool partial;
        bool fifo;
        const char* why;
    };
    constexpr Case kCases[] = {
        {true, true, "a FIFO as the partial file: opening it would block"},
        {false, true, "a FIFO as the finished file"},
        {false, false, "a folder as the finished file"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        test::TempDir dir;
        const std::string partial = dir.path() + "a.bn.tmp", final_path = dir.path() + "a.bn";
        const std::string node = c.partial ? partial : final_path;
        if (c.fifo)
            ASSERT_EQ(::mkfifo(node.c_str(), 0600), 0);
        else
            fs::create_directory(node);
        const auto kind = fs::status(node).type();
        DownloadBuffer b(partial);
        b.start_at(0);
        b.append(bytes_of("data"));
        EXPECT_FALSE(b.finish(final_path));
        EXPECT_NE(b.error().find("not a regular file"), std::string::npos) << b.error();
        EXPECT_EQ(fs::status(node).type(), kind);
    }
}

TEST(DownloadBuffer, ARegularFinalFileIsReplaced) {
    test::TempDir dir;
    const std::string final_path = dir.path() + "a.bn";
    std::ofstream(final_path) << "old";
    DownloadBuffer b(dir.path() + "a.bn.tmp");
    b.start_at(0);
    b.append(bytes_of("new data"));
    ASSERT_TRUE(b.finish(final_path)) << b.error();
    std::ifstream in(final_path);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new data");
}

}  // namespace
}  // namespace kadexa::dl
