// The download thread against an in-memory server: size query, resumption, the saves of the
// partial file, unpacking, the record mark and the slot release. Execute runs on the test's
// thread except where a cancellation from another thread is the point.
#include "core/download/download_thread.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/fake_http.h"
#include "support/temp_dir.h"
#include "support/zip_builder.h"

namespace kadexa {
namespace {

namespace fs = std::filesystem;
using test::FakeHttp;
using test::FakeRequest;

constexpr const char* kUrl = "http://dl.example/soft/[X]r47_ford.zip";
constexpr const char* kFallback = "http://mirror.example/soft/[X]r47_ford.zip";
constexpr const char* kEnd = "http://orders.example/service/bnsys/download_end.php?ID=a&PASSWORD=b";

// A file that is missing reads as an empty string. Binary mode keeps the carriage returns at the
// line ends as they are.
std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::byte> read_bytes(const std::string& path) {
    const std::string t = read_text(path);
    std::vector<std::byte> v(t.size());
    for (std::size_t i = 0; i < t.size(); ++i) v[i] = static_cast<std::byte>(t[i]);
    return v;
}

void write_bytes(const std::string& path, const std::vector<std::byte>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Gives -1 for a missing file, the same value the case tables use for no partial file.
std::int64_t size_of(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
}

// Builds a download thread around an in-memory client and stands in for the main loop: what the
// thread posts is queued until run_posted. Files on disk outlive a thread, so a second make_thread
// acts as the next attempt at the same download.
class DownloadThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(folder());
        fs::create_directories(dir.path() + "info");
        std::ofstream(record()) << "Status=Downloading\r\ntotalfiles=1\r\n"
                                << kUrl << "=0\r\nDate=x\r\n";
        make_thread();
    }

    // Replaces both the thread and its client. The new client has no files and an empty request
    // list, so tests set files again after this call, and of() and releases() count the current
    // attempt alone.
    void make_thread() {
        auto client = std::make_unique<FakeHttp>();
        http = client.get();
        http->texts[kEnd] = "";
        thread = std::make_unique<TMyThread>(std::move(client), [this](std::function<void()> t) {
            const std::lock_guard lock(posted_mutex);
            posted.push_back(std::move(t));
        });
        thread->URL = kUrl;
        thread->Fallback_URL = kFallback;
        thread->End_URL = kEnd;
        thread->Local_Path = local();
        thread->Info_Path = record();
        thread->Trace_Dir = dir.path();
        thread->Unzip_Limit = 1 << 20;
        thread->Record_Lock = &record_lock;
        thread->Show_Message = [this](const std::string& m) { messages.push_back(m); };
        thread->Show_Stall = [this](const std::string& m) { stalls.push_back(m); };
    }

    // The main loop's turn: what the thread handed over runs here.
    void run_posted() {
        std::vector<std::function<void()>> tasks;
        {
            const std::lock_guard lock(posted_mutex);
            // Takes the tasks out under the lock and runs them after it is released. A task that
            // posted another one would otherwise lock the same mutex twice; as it is, the new one
            // waits for the next call.
            tasks.swap(posted);
        }
        for (auto& t : tasks) t();
    }

    std::string folder() const { return dir.path() + "order/00018000/"; }
    std::string local() const { return folder() + "[X]r47_ford.zip"; }
    std::string record() const { return dir.path() + "info/00018000.ini"; }
    std::string partial() const { return local() + ".tmp"; }

    std::vector<FakeRequest> of(const std::string& method) {
        std::vector<FakeRequest> out;
        for (const auto& r : http->requests())
            if (r.method == method) out.push_back(r);
        return out;
    }
    int releases() {
        int n = 0;
        for (const auto& r : http->requests()) n += r.url == kEnd;
        return n;
    }

    test::TempDir dir;
    // Owned by thread and replaced with it, so a copy of this pointer must not be kept across
    // make_thread.
    FakeHttp* http = nullptr;
    std::unique_ptr<TMyThread> thread;
    std::mutex record_lock;
    std::mutex posted_mutex;
    std::vector<std::function<void()>> posted;
    std::vector<std::string> messages, stalls;
};

TEST_F(DownloadThreadTest, ResumePointFollowsThePartialFile) {
    struct Case {
        std::int64_t partial;  // -1: none
        std::int64_t range;
        const char* why;
    };
    constexpr Case cases[] = {
        {-1, 0, "no partial file: no range, Resume_Start 0"},
        {5000, 4999, "a partial of 5000 bytes: its last byte is fetched again"},
        {1, 0, "one byte: offset 0, which asks for no range"},
    };
    const auto file = test::pattern_bytes(100000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Each round starts without the files of the one before; a left-over partial would change
        // the resume point.
        fs::remove(local());
        fs::remove(partial());
        make_thread();
        http->files[kUrl] = file;
        http->cut_after = 0;  // the request alone is looked at
        if (c.partial >= 0)
            write_bytes(partial(), std::vector<std::byte>(file.begin(), file.begin() + c.partial));
        thread->Execute();
        ASSERT_EQ(of("GET").size(), 1u);
        EXPECT_EQ(of("GET")[0].range_start, c.range);
        EXPECT_EQ(thread->Resume_Start, c.range);
        EXPECT_EQ(size_of(partial()), c.partial)
            << "a failure before any save keeps the partial file";
    }
}

TEST_F(DownloadThreadTest, AWorkEventSavesOnlyBeyondTheUnsavedTail) {
    struct Case {
        std::size_t delivered;
        std::int64_t saved;  // -1: no partial file
        const char* why;
    };
    // A work event saves all but the newest 4096 bytes: 4096 leave 0 to save, 4097 leave 1 and
    // 20000 leave 15904.
    constexpr Case cases[] = {
        {4096, -1, "4096 bytes: nothing saved"},
        {4097, 1, "4097 bytes: Resume_Start + 1 bytes saved"},
        {20000, 20000 - 4096, "the last 4096 bytes are never saved"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        fs::remove(partial());
        make_thread();
        http->files[kUrl] = test::pattern_bytes(100000);
        http->deliveries = {c.delivered};
        // One delivery and a cut at the same count give a single work event, so the saved size
        // comes from that event alone.
        http->cut_after = static_cast<std::int64_t>(c.delivered);
        thread->Execute();
        EXPECT_EQ(size_of(partial()), c.saved);
        if (c.saved > 0) {
            const auto got = read_bytes(partial());
            const auto want = test::pattern_bytes(static_cast<std::size_t>(c.saved));
            EXPECT_EQ(got, want) << "the partial file is the file's first bytes";
        }
    }
}

TEST_F(DownloadThreadTest, ACutTransferResumesToTheWholeFile) {
    const auto file = test::pattern_bytes(300000);
    http->files[kUrl] = file;
    http->cut_after = 123457;
    thread->Execute();
    // 123457 - 4096 = 119361 bytes are on disk although more arrived; the unsaved tail has to be
    // fetched again.
    EXPECT_EQ(size_of(partial()), 123457 - 4096);
    EXPECT_EQ(releases(), 1) << "a failed transfer still releases its slot";
    EXPECT_EQ(read_text(record()).find("=2"), std::string::npos);

    make_thread();
    http->files[kUrl] = file;
    thread->Execute();
    ASSERT_EQ(of("GET").size(), 1u);
    // The resumed request starts at 119360, the last byte of the partial file, which is fetched a
    // second time.
    EXPECT_EQ(of("GET")[0].range_start, 123457 - 4096 - 1);
    // Not an archive: kept under its own name, and the record still marked.
    EXPECT_EQ(read_bytes(local()), file);
    EXPECT_NE(read_text(record()).find(std::string(kUrl) + "=2"), std::string::npos);
}

TEST_F(DownloadThreadTest, AnArchiveUnpacksUnderItsOwnNameAndTheRecordIsMarked) {
    const auto zip = test::zip_bytes(dir.path(), {{"inner/whatever.bin", "software"}});
    http->files[kUrl] = zip;
    thread->Execute();
    run_posted();
    EXPECT_EQ(read_text(folder() + "[x]ford.bn"), "software");
    EXPECT_FALSE(fs::exists(local()));
    EXPECT_FALSE(fs::exists(partial()));
    EXPECT_NE(read_text(record()).find(std::string(kUrl) + "=2"), std::string::npos);
    EXPECT_EQ(releases(), 1);
    EXPECT_TRUE(messages.empty());
    const std::string trace = read_text(dir.path() + "debug_trace.ini");
    for (const char* line : {"create_file:", "http_get:", "unzip_file", "update_info_file"})
        EXPECT_NE(trace.find(line), std::string::npos) << line;
    EXPECT_EQ(trace.find("http_finished"), std::string::npos)
        << "the release after a good transfer is not traced";
}

TEST_F(DownloadThreadTest, NoEntryPathLeavesTheFolder) {
    const auto zip = test::zip_bytes(
        dir.path(), {{"../x", "escape"}, {"/tmp/abs_y", "escape"}, {"..\\..\\z", "escape"}});
    http->files[kUrl] = zip;
    thread->Execute();
    EXPECT_FALSE(fs::exists(dir.path() + "order/x"));
    EXPECT_FALSE(fs::exists(dir.path() + "x"));
    EXPECT_FALSE(fs::exists("/tmp/abs_y"));
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder())) names.push_back(e.path().filename());
    // Whatever the entries are called, the folder ends up with the one name made from the
    // archive's own; the archive and the partial file are gone.
    EXPECT_EQ(names, std::vector<std::string>{"[x]ford.bn"});
}

TEST_F(DownloadThreadTest, AnArchiveAboveTheBoundIsNotUnpackedAndThisIsSaid) {
    http->files[kUrl] = test::zip_bytes(dir.path(), {{"a.bin", std::string(5000, 'a')}});
    // One byte less than the 5000 the entry unpacks to, the smallest excess there is.
    thread->Unzip_Limit = 4999;
    thread->Execute();
    run_posted();
    EXPECT_FALSE(fs::exists(folder() + "[x]ford.bn"));
    EXPECT_TRUE(fs::exists(local())) << "the archive is kept";
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("not unpacked"), std::string::npos);
}

TEST_F(DownloadThreadTest, TheFallbackSuppliesTheBytesAndTheRecordKeepsItsUrl) {
    const auto zip = test::zip_bytes(dir.path(), {{"f.bin", "fallback"}});
    http->files[kFallback] = zip;
    // Only the size query of the first address fails; the next query goes to the fallback, and the
    // body is then fetched from the address that answered.
    http->failing_heads = {kUrl};
    thread->Execute();
    ASSERT_EQ(of("GET").size(), 1u);
    EXPECT_EQ(of("GET")[0].url, kFallback);
    // URL must not be switched to the fallback, because it is the key of the file's line in the
    // record.
    EXPECT_EQ(thread->URL, kUrl);
    EXPECT_NE(read_text(record()).find(std::string(kUrl) + "=2"), std::string::npos)
        << "the line of the order's own URL is the one marked";
}

TEST_F(DownloadThreadTest, WhenBothSizeQueriesFailTheSlotIsReleased) {
    thread->Execute();
    // No file is set for either address, so both queries fail and no body is asked for. The slot
    // was taken before the thread started, so it is given back all the same.
    EXPECT_EQ(of("HEAD").size(), 2u);
    EXPECT_TRUE(of("GET").empty());
    EXPECT_EQ(releases(), 1);
}

TEST_F(DownloadThreadTest, ACancelledTransferNeitherUnpacksNorMarksButReleases) {
    http->files[kUrl] = test::pattern_bytes(50000);
    http->hold_after = 20000;
    std::thread worker([&] { thread->Execute(); });
    // Waiting here makes sure the body is under way, with 20000 bytes delivered, when Is_Busy is
    // read and Cancel is called.
    http->wait_until_held();
    EXPECT_EQ(thread->Is_Busy(), 1);
    thread->Cancel();
    // The worker must have ended before the files and the request list are read.
    worker.join();
    EXPECT_EQ(thread->Is_Busy(), 0);
    EXPECT_FALSE(fs::exists(local()));
    EXPECT_EQ(size_of(partial()), 20000 - 4096) << "kept for the next attempt";
    EXPECT_EQ(read_text(record()).find("=2"), std::string::npos);
    EXPECT_EQ(releases(), 1);
}

TEST_F(DownloadThreadTest, RepeatedWorkEventsEndTheTransferThroughTheCancellation) {
    http->files[kUrl] = test::pattern_bytes(100000);
    // 5000 bytes, then the same count again and again.
    http->deliveries = {5000};
    // Fills up with 40 deliveries of 0 bytes, so the count stays at 5000 through 40 further work
    // events unless the transfer ends sooner.
    http->deliveries.resize(1 + 40, 0);
    thread->Execute();
    run_posted();
    EXPECT_EQ(thread->Cancelled.load(), 1);
    EXPECT_FALSE(fs::exists(local()));
    ASSERT_EQ(stalls.size(), 1u);
    EXPECT_NE(stalls[0].find("5000"), std::string::npos);
    EXPECT_EQ(releases(), 1);
}

TEST_F(DownloadThreadTest, AMissingRecordLeavesANoteOnTheMainLoop) {
    // The thread finds no line to mark and may not write the note itself; it posts the writing, so
    // the file appears after run_posted.
    fs::remove(record());
    http->files[kUrl] = test::pattern_bytes(10);
    thread->Execute();
    EXPECT_FALSE(fs::exists(dir.path() + "debug1.txt")) << "written on the main loop only";
    run_posted();
    const std::string note = read_text(dir.path() + "debug1.txt");
    EXPECT_NE(note.find("percent=0"), std::string::npos);
    EXPECT_NE(note.find(std::string("file=") + kUrl), std::string::npos);
}

}  // namespace
}  // namespace kadexa
