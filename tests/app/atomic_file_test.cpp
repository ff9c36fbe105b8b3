// AtomicFile: the target appears only complete, a failed write keeps the old file, and no
// temporary file is left behind either way; writers on several threads share the umask.
#include "core/app/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "support/small_tmpfs.h"
#include "support/temp_dir.h"

namespace kadexa {
namespace {

using test::SmallTmpfs;
namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so where absence matters the tests ask
// fs::exists instead.
std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void write_text(const std::string& path, const std::string& text) {
    // The stream is a temporary that closes at the end of the statement, so the text is in the
    // file before the next line of a test runs.
    std::ofstream(path, std::ios::binary) << text;
}

// Counts names directly in the folder, hidden ones too, so a temporary file left beside the target
// raises the number.
std::size_t entries_in(const std::string& dir) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), {}));
}

// The span only borrows the string. A temporary as in bytes_of("x") lives until the end of the
// full call expression, which is long enough for an argument but not for a stored span.
std::span<const std::uint8_t> bytes_of(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Write calls that fail the way a full or broken disk does.
ssize_t no_space(int, const void*, std::size_t) {
    // Follows the convention of write(2): -1 with the reason in errno, from which the expected
    // message text comes.
    errno = ENOSPC;
    return -1;
}
ssize_t io_error(int, const void*, std::size_t) {
    errno = EIO;
    return -1;
}
// Takes a few bytes, then nothing: a short write the helper must not take for success.
ssize_t takes_nothing(int, const void*, std::size_t) {
    return 0;
}

// Two writes before the commit show that the pieces are joined and that neither reaches the target
// early.
TEST(AtomicFile, CommitReplacesTheTargetAndLeavesNoTemporaryFile) {
    test::TempDir dir;
    const std::string target = dir.path() + "out.bin";
    write_text(target, "old contents");
    {
        AtomicFile out(target);
        ASSERT_TRUE(out.ok()) << out.error();
        ASSERT_TRUE(out.write(std::string_view("new ")));
        EXPECT_EQ(read_text(target), "old contents") << "nothing shows before the commit";
        ASSERT_TRUE(out.write(std::string_view("contents")));
        ASSERT_TRUE(out.commit()) << out.error();
    }
    EXPECT_EQ(read_text(target), "new contents");
    // The one entry is the target itself, so the temporary file has taken its name or is gone.
    EXPECT_EQ(entries_in(dir.path()), 1u);
}

// The failing call is passed in as a function, so a disk error can be played on any machine.
// write_file_atomically returns the reason as text, empty for success.
TEST(AtomicFile, AFailedWriteKeepsTheOldFileAndSaysWhy) {
    struct Case {
        WriteCall call;
        const char* reason;
        const char* why;
    };
    // The third call returns 0 and sets no errno, so the expected "No space left on device" has to
    // come from the helper, not from the system.
    constexpr Case kCases[] = {
        {no_space, "No space left on device", "a full disk"},
        {io_error, "Input/output error", "a failing disk"},
        {takes_nothing, "No space left on device", "a write that takes nothing"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        // A new folder for each case, so the count of one below cannot include leftovers of the
        // case before.
        test::TempDir dir;
        const std::string target = dir.path() + "out.bin";
        write_text(target, "old contents");
        EXPECT_EQ(write_file_atomically(target, bytes_of("new contents"), c.call), c.reason);
        EXPECT_EQ(read_text(target), "old contents");
        EXPECT_EQ(entries_in(dir.path()), 1u) << "the temporary file is removed";
    }
}

// Leaving the block destroys the object without a commit. The destructor has to remove the
// temporary file, hence zero entries and no target.
TEST(AtomicFile, WithoutACommitTheTargetIsUntouched) {
    test::TempDir dir;
    const std::string target = dir.path() + "out.bin";
    {
        AtomicFile out(target);
        ASSERT_TRUE(out.write(std::string_view("partial")));
    }
    EXPECT_FALSE(fs::exists(target));
    EXPECT_EQ(entries_in(dir.path()), 0u);
}

TEST(AtomicFile, AMissingFolderIsTheReason) {
    test::TempDir dir;
    // No write call is passed, so the default is used; the folder "no" does not exist and the
    // failure comes before any data is written.
    EXPECT_EQ(write_file_atomically(dir.path() + "no/out.bin", bytes_of("x")),
              "No such file or directory");
}

TEST(AtomicFile, ANewFileGetsTheUsualModeAndAnOldOneKeepsItsOwn) {
    test::TempDir dir;
    const std::string fresh = dir.path() + "fresh";
    // The umask belongs to the whole process, so the test sets a known one and puts the old one
    // back; otherwise the expected mode would depend on who runs it.
    const mode_t mask = ::umask(022);
    ASSERT_EQ(write_file_atomically(fresh, bytes_of("x")), "");
    const std::string old = dir.path() + "old";
    write_text(old, "x");
    // 0640 is not what this umask gives a new file, so a replacement that merely used the default
    // mode would show as 0644.
    ASSERT_EQ(::chmod(old.c_str(), 0640), 0);
    ASSERT_EQ(write_file_atomically(old, bytes_of("y")), "");
    ::umask(mask);
    struct stat st {};
    ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
    // 0666 without the bits of 022 is 0644. The mask 07777 strips the file type that st_mode also
    // carries.
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    ASSERT_EQ(::stat(old.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// umask(2) can read the mask only by setting it, so writers doing that at once could leave a wrong
// one behind or create files with it. Four threads with 50 files each give such a clash a chance.
TEST(AtomicFile, FilesWrittenOnSeveralThreadsAtOnceLeaveTheUmaskAlone) {
    test::TempDir dir;
    const mode_t mask = ::umask(027);
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([&dir, t] {
            // Thread t writes f(t * 100) to f(t * 100 + 49), so no two threads share a target.
            for (int k = 0; k < 50; ++k)
                EXPECT_EQ(write_file_atomically(dir.path() + "f" + std::to_string(t * 100 + k),
                                                bytes_of("x")),
                          "");
        });
    for (auto& w : writers) w.join();
    // One call does both jobs: it restores the old mask and returns the one in force, which must
    // still be 027. It has to follow the joins, as a running writer would blur the result.
    EXPECT_EQ(::umask(mask), 027u);
    struct stat st {};
    ASSERT_EQ(::stat((dir.path() + "f0").c_str(), &st), 0);
    // 0666 without the bits of 027 is 0640.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// The lines have the form of /proc/self/status on Linux, where the umask can be read without
// changing it. The digits are octal, so "0022" means 18 in decimal.
TEST(ParseStatusUmask, TheUmaskLineGivesItsMaskAndOthersNothing) {
    struct Case {
        const char* line;
        int mask;  // -1: not a umask line
        const char* why;
    };
    constexpr Case kCases[] = {
        {"Umask:\t0022", 022, "the usual line"},
        {"Umask:\t0077", 077, "a private mask"},
        {"Umask: 0002", 02, "a blank instead of the tab"},
        {"Umask:\t", -1, "no digits"},
        {"Umask:\t0089", -1, "not octal"},
        {"Umask:\t000022", -1, "too long"},
        {"Uid:\t1000", -1, "another line"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        // Comparing the optional itself with the mask below also covers an empty result, which is
        // unequal to any value and fails the check without being dereferenced.
        const std::optional<mode_t> got = parse_status_umask(c.line);
        if (c.mask < 0)
            EXPECT_FALSE(got.has_value());
        else
            EXPECT_EQ(got, static_cast<mode_t>(c.mask));
    }
}

// A plain rename onto the link's name would put a file in place of the link and leave the old text
// in "real". Both checks are needed: the link is still a link, and the new text is behind it.
TEST(AtomicFile, ATargetThatIsALinkIsWrittenWhereItPoints) {
    test::TempDir dir;
    const std::string real = dir.path() + "real";
    write_text(real, "old");
    fs::create_symlink(real, dir.path() + "link");
    ASSERT_EQ(write_file_atomically(dir.path() + "link", bytes_of("new")), "");
    EXPECT_TRUE(fs::is_symlink(dir.path() + "link"));
    EXPECT_EQ(read_text(real), "new");
}

// A real full disk: a tmpfs of 64 KB, where the tests may mount one (root in a namespace
// that allows it); elsewhere the injected write errors above stand in for it.
TEST(AtomicFile, OnAFullDiskTheOldFileSurvives) {
    test::TempDir dir;
    // Declared after dir and so destroyed before it, while the folder that holds the mount point
    // still exists.
    const SmallTmpfs small(dir.path() + "small", "64k");
    if (!small.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
    const std::string& mnt = small.path();
    const std::string target = mnt + "/out.bin";
    write_text(target, "old contents");
    // 1 MiB is 16 times the size of the file system, so the write must run out of room at some
    // point.
    const std::string big(1 << 20, 'x');
    const std::string error = write_file_atomically(target, bytes_of(big));
    EXPECT_EQ(error, "No space left on device");
    EXPECT_EQ(read_text(target), "old contents");
    EXPECT_EQ(entries_in(mnt), 1u);
}

// Identity is what counts, not content: b holds the same byte as a and is still another file. A
// name that does not exist is simply not the same, without an error.
TEST(SameFile, NamesOfOneFileAreTheSameAndOthersAreNot) {
    test::TempDir dir;
    const std::string a = dir.path() + "a", b = dir.path() + "b";
    write_text(a, "x");
    write_text(b, "x");
    fs::create_hard_link(a, dir.path() + "hard");
    fs::create_symlink(a, dir.path() + "soft");
    struct Case {
        std::string other;
        bool same;
        const char* why;
    };
    const Case cases[] = {
        {a, true, "the same name"},
        {dir.path() + "hard", true, "a hard link"},
        {dir.path() + "soft", true, "a symbolic link"},
        {dir.path() + "./a", true, "another spelling"},
        {b, false, "a file with the same bytes"},
        {dir.path() + "missing", false, "a file that is not there"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(same_file(a, c.other), c.same);
    }
}

// A header written last, over the room kept for it; a place past what was written fails.
TEST(AtomicFile, WriteAtOverwritesOnlyWhatWasWritten) {
    test::TempDir dir;
    const std::string target = dir.path() + "out.bin";
    {
        AtomicFile out(target);
        ASSERT_TRUE(out.write(std::string_view("....body")));
        // The four dots at offsets 0 to 3 are replaced and "body" stays, which makes "headbody".
        // The size does not change.
        ASSERT_TRUE(out.write_at(0, bytes_of("head")));
        ASSERT_TRUE(out.commit()) << out.error();
    }
    EXPECT_EQ(read_text(target), "headbody");
    AtomicFile past(target);
    ASSERT_TRUE(past.write(std::string_view("ab")));
    // Two bytes at offset 1 would end at 3, but only 2 were written, so the call is refused as a
    // whole.
    EXPECT_FALSE(past.write_at(1, bytes_of("xy")));
    // The refusal sticks: a commit after a failed write_at fails as well, and the target keeps the
    // earlier text.
    EXPECT_FALSE(past.commit());
    EXPECT_EQ(read_text(target), "headbody");
}

// Renaming over a node replaces the node: as root a device such as /dev/full would become a
// plain file. Only regular files are replaced; the nodes are made in a temporary folder.
TEST(AtomicFile, ATargetThatIsNoRegularFileIsRefusedAndKept) {
    struct Case {
        const char* name;
        const char* reason;
        const char* why;
    };
    // The link's reason names a FIFO because the link is followed before the kind is judged.
    constexpr Case kCases[] = {
        {"fifo", "it is a FIFO, not a regular file", "a FIFO"},
        {"socket", "it is a socket, not a regular file", "a socket"},
        {"folder", "it is a folder, not a regular file", "a folder"},
        {"device", "it is a character device, not a regular file", "a character device"},
        {"link", "it is a FIFO, not a regular file", "a link to a FIFO"},
    };
    test::TempDir dir;
    const std::string base = dir.path();
    ASSERT_EQ(::mkfifo((base + "fifo").c_str(), 0600), 0);
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string sock_path = base + "socket";
    // sun_path is a short fixed array, so a long temporary folder would not fit. The strict
    // comparison leaves room for the closing NUL, which the copy below includes.
    ASSERT_LT(sock_path.size(), sizeof(addr.sun_path));
    std::memcpy(addr.sun_path, sock_path.c_str(), sock_path.size() + 1);
    // bind is what creates the socket's node in the folder; nothing has to listen on it.
    ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)), 0);
    fs::create_directory(base + "folder");
    // Making a device node needs privileges, so a failure is only remembered: the case is skipped
    // and the final count expects one entry less.
    const bool device = ::mknod((base + "device").c_str(), S_IFCHR | 0600, makedev(1, 7)) == 0;
    fs::create_symlink(base + "fifo", base + "link");
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        const std::string target = base + c.name;
        if (std::string_view(c.name) == "device" && !device) continue;
        // symlink_status looks at the name itself and status at what it leads to. For the link
        // both must stay as they were: still a link, and still to a FIFO.
        const auto kind_before = fs::symlink_status(target).type();
        const auto followed_before = fs::status(target).type();
        EXPECT_EQ(write_file_atomically(target, bytes_of("new")), c.reason);
        EXPECT_EQ(fs::symlink_status(target).type(), kind_before);
        EXPECT_EQ(fs::status(target).type(), followed_before) << "the node is kept";
        // The constructor alone already refuses, before any write, and gives the same reason as
        // the one-call helper.
        AtomicFile out(target);
        EXPECT_FALSE(out.ok());
        EXPECT_EQ(out.error(), c.reason);
    }
    ::close(sock);
    // The FIFO, the socket, the folder and the link make four, the device five; closing the socket
    // does not remove its node.
    EXPECT_EQ(entries_in(base), device ? 5u : 4u) << "no temporary file is left";
}

}  // namespace
}  // namespace kadexa
