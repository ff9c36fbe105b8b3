// The libcurl client against the server double: headers, text, HEAD, ranges, cut-offs and a
// cancel from another thread.
#include "core/download/curl_http_client.h"

#include <gtest/gtest.h>

#include <thread>

#include "support/server_double.h"

namespace kadexa {
namespace {

using test::ServerDouble;

// The step of 7 shares no factor with 26, so 26 neighbouring bytes are all different letters: a,
// h, o, v, c and so on. A piece that starts at the wrong offset therefore differs from the
// expected one, unless the shift is a multiple of 26.
std::string pattern(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (i * 7) % 26);
    return s;
}

struct Fetched {
    HttpResult result;
    std::string bytes;
    std::vector<std::int64_t> progress;
};

// Both callbacks write into the local f, which works because get_to_sink returns only when the
// transfer is over. The sink returns true to keep the transfer going.
Fetched fetch(HttpClient& http, const std::string& url, std::int64_t start) {
    Fetched f;
    f.result = http.get_to_sink(
        url, start,
        [&](std::span<const std::byte> b) {
            f.bytes.append(reinterpret_cast<const char*>(b.data()), b.size());
            return true;
        },
        [&](std::int64_t n) { f.progress.push_back(n); });
    return f;
}

TEST(CurlHttpClient, TextRepliesWithTheProgramsHeaders) {
    ServerDouble server;
    CurlHttpClient http;
    std::string body;
    const HttpResult r =
        http.get_text(server.base() + "/service/bnsys/download_start.php?ID=a", body);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(body, "BN_CODE=20121001\n");
    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].accept, "text/html, */*");
    EXPECT_EQ(seen[0].user_agent, "Mozilla/3.0 (compatible; Indy Library)");
}

TEST(CurlHttpClient, ErrorStatusesAndNoServerAreFailures) {
    ServerDouble server;
    CurlHttpClient http;
    // Starts non-empty so that the check below proves a failed request clears the caller's string.
    std::string body = "old";
    server.fail_next(ServerDouble::Endpoint::SlotStart);
    EXPECT_FALSE(http.get_text(server.base() + "/service/bnsys/download_start.php", body).ok);
    EXPECT_EQ(body, "");
    const HttpResult missing = http.get_text(server.base() + "/nothing", body);
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.status, 404);
    EXPECT_FALSE(http.get_text("ftp://127.0.0.1/x", body).ok);
    EXPECT_FALSE(http.get_text("file:///etc/passwd", body).ok);
}

TEST(CurlHttpClient, AnOverlongTextReplyIsRefused) {
    ServerDouble server;
    // 5000 bytes exceed the bound of 4096 set below; the reply must fail as a whole and not come
    // back cut to its first 4096 bytes.
    server.add_file("big", pattern(5000));
    CurlHttpClient http({.max_text_bytes = 4096});
    std::string body;
    EXPECT_FALSE(http.get_text(server.file_url("big"), body).ok);
    EXPECT_TRUE(body.empty());
}

TEST(CurlHttpClient, HeadAndRanges) {
    ServerDouble server;
    const std::string file = pattern(100000);
    server.add_file("[X]a.zip", file);
    CurlHttpClient http;
    std::int64_t length = 0;
    ASSERT_TRUE(http.head(server.file_url("[X]a.zip"), length).ok);
    EXPECT_EQ(length, 100000);
    EXPECT_FALSE(http.head(server.file_url("none"), length).ok);
    EXPECT_EQ(length, -1);

    const Fetched whole = fetch(http, server.file_url("[X]a.zip"), 0);
    ASSERT_TRUE(whole.result.ok) << whole.result.error;
    EXPECT_EQ(whole.bytes, file);
    ASSERT_FALSE(whole.progress.empty());
    EXPECT_EQ(whole.progress.back(), 100000);
    // One report per 4096-byte piece, the rest last, however the network cut the bytes.
    std::vector<std::int64_t> pieces;
    for (std::int64_t at = 4096; at < 100000; at += 4096) pieces.push_back(at);
    pieces.push_back(100000);
    EXPECT_EQ(whole.progress, pieces);

    const Fetched rest = fetch(http, server.file_url("[X]a.zip"), 4999);
    ASSERT_TRUE(rest.result.ok) << rest.result.error;
    EXPECT_EQ(rest.result.status, 206);
    EXPECT_EQ(rest.bytes, file.substr(4999));
    EXPECT_EQ(rest.progress.back(), 100000 - 4999);
    const auto gets = server.requests_to("/files/[X]a.zip");
    EXPECT_EQ(gets[1].range, "");
    EXPECT_EQ(gets.back().range, "bytes=4999-");
}

TEST(CurlHttpClient, AServerIgnoringTheRangeDeliversNothing) {
    ServerDouble server;
    server.add_file("f", pattern(50000));
    server.refuse_ranges(true);
    CurlHttpClient http;
    // The server answers with the file from byte 0. Passing that on to a caller who asked for byte
    // 100 would put wrong bytes at that offset, so the sink must get none.
    const Fetched f = fetch(http, server.file_url("f"), 100);
    EXPECT_FALSE(f.result.ok);
    EXPECT_TRUE(f.bytes.empty());
    const Fetched whole = fetch(http, server.file_url("f"), 0);
    EXPECT_TRUE(whole.result.ok) << whole.result.error;
    EXPECT_EQ(whole.bytes.size(), 50000u);
}

TEST(CurlHttpClient, ACutOffFailsWithThePartKept) {
    ServerDouble server;
    const std::string file = pattern(200000);
    server.add_file("f", file);
    server.cut_next("f", 70000);
    CurlHttpClient http;
    const Fetched cut = fetch(http, server.file_url("f"), 0);
    EXPECT_FALSE(cut.result.ok);
    EXPECT_EQ(cut.bytes, file.substr(0, 70000));
    // Starts one byte before the cut, so the last byte is fetched twice; joining drops one copy:
    // 69999 + 130001 = 200000.
    const Fetched resumed = fetch(http, server.file_url("f"), 69999);
    ASSERT_TRUE(resumed.result.ok) << resumed.result.error;
    EXPECT_EQ(cut.bytes.substr(0, 69999) + resumed.bytes, file);
}

TEST(CurlHttpClient, CancelFromAnotherThreadEndsAStalledTransfer) {
    ServerDouble server;
    server.add_file("f", pattern(300000));
    server.stall_next("f", 40000);
    CurlHttpClient http;
    bool signalled = false;
    std::thread canceller;
    const HttpResult r = http.get_to_sink(
        server.file_url("f"), 0, [](std::span<const std::byte>) { return true; },
        [&](std::int64_t n) {
            // The last whole 4096-byte piece before the stall is the last report.
            if (n < 40000 / 4096 * 4096 || signalled) return;
            signalled = true;
            canceller = std::thread([&] { http.cancel(); });
        });
    canceller.join();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "cancelled");
    std::string body;
    EXPECT_FALSE(http.get_text(server.base() + "/new/autoinstall/get_install_version.php", body).ok)
        << "every request fails until the cancel is reset";
    http.reset_cancel();
    EXPECT_TRUE(http.get_text(server.base() + "/new/autoinstall/get_install_version.php", body).ok);
    EXPECT_EQ(body, "V8.00");
}

TEST(CurlHttpClient, ASinkThatStopsEndsTheRequest) {
    ServerDouble server;
    server.add_file("f", pattern(100000));
    CurlHttpClient http;
    // A null progress callback is allowed. The sink's false must turn into a failed result even
    // though the server would have sent everything.
    const HttpResult r = http.get_to_sink(
        server.file_url("f"), 0, [](std::span<const std::byte>) { return false; }, nullptr);
    EXPECT_FALSE(r.ok);
}

}  // namespace
}  // namespace kadexa
