// The download client against nginx, the server a vendor would run: sizes from HEAD, whole
// files, resumption by Range, and the fallback server when the primary is down.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "core/download/curl_http_client.h"
#include "core/download/order_requests.h"
#include "e2e/loopback_ports.h"
#include "e2e/nginx_site.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace kadexa {
namespace {

namespace fs = std::filesystem;
using kadexa::test::accepts;
using kadexa::test::free_port;
using kadexa::test::kNginx;

// nginx in the foreground, one process as the test's user, everything in a temp folder.
class Nginx {
public:
    // The port is chosen first because the configuration names it, and the configuration must be
    // on disk before the process starts. The wait is bounded and reports nothing, so a test has to
    // ask up() before its first request.
    explicit Nginx(const std::string& dir) : dir_(dir), port_(free_port()) {
        test::write_nginx_site(dir, port_, false);
        process_ = std::make_unique<test::ChildProcess>(kNginx, test::nginx_arguments(dir));
        test::wait_until_accepts(port_);
    }
    // Stops the server while its folder still exists: the test declares the TempDir before the
    // Nginx, so the folder is destroyed after it.
    ~Nginx() {
        if (process_) process_->stop(SIGTERM, 5000);
    }
    bool up() const { return accepts(port_); }
    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
    std::string add_file(const std::string& name, const std::string& bytes) {
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before its URL is returned.
        std::ofstream(dir_ + "www/files/" + name, std::ios::binary) << bytes;
        return "http://" + host() + "/files/" + name;
    }
    std::string log() const {
        std::ifstream in(dir_ + "error.log");
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    std::string dir_;
    int port_;
    std::unique_ptr<test::ChildProcess> process_;
};

std::string random_bytes(std::size_t n) {
    // The fixed seed gives the same bytes on each run, so a mismatch can be reproduced.
    std::mt19937 gen(7);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(gen() & 0xFF);
    return s;
}

std::string fetch(HttpClient& http, const std::string& url, std::int64_t start, HttpResult& r) {
    std::string bytes;
    r = http.get_to_sink(
        url, start,
        [&](std::span<const std::byte> b) {
            // Returning true lets the transfer go on. Blocks are appended in the order they
            // arrive, and start is the offset of the first byte wanted.
            bytes.append(reinterpret_cast<const char*>(b.data()), b.size());
            return true;
        },
        nullptr);
    return bytes;
}

TEST(DownloadNginx, SizesWholeFilesRangesAndTheFallback) {
    if (!fs::exists(kNginx)) GTEST_SKIP() << "nginx is not installed";
    test::TempDir dir;
    Nginx nginx(dir.path());
    ASSERT_TRUE(nginx.up()) << nginx.log();
    // 3,145,745 bytes: the odd 17 make the last block a partial one for any power-of-two buffer of
    // 2 bytes or more.
    const std::string file = random_bytes(3 * 1024 * 1024 + 17);
    const std::string url = nginx.add_file("[X]r47_ford.zip", file);
    CurlHttpClient http;

    std::int64_t length = 0;
    ASSERT_TRUE(http.head(url, length).ok);
    EXPECT_EQ(length, static_cast<std::int64_t>(file.size()));

    HttpResult r;
    EXPECT_EQ(fetch(http, url, 0, r), file);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.status, 200);

    // Leaves out the first 4,999 bytes, so 3,140,746 remain. Status 206 shows that the server
    // honoured the range; a 200 would mean the whole file was sent again.
    const std::string rest = fetch(http, url, 4999, r);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.status, 206);
    EXPECT_EQ(rest, file.substr(4999));

    EXPECT_FALSE(http.head("http://" + nginx.host() + "/files/none.zip", length).ok);

    // The primary server is down; its address in the URL gives way to the fallback's.
    const std::string down = "127.0.0.1:" + std::to_string(free_port());
    // The port was just released and nothing listens on it, so the connection is refused. The path
    // is the one nginx serves, because the fallback URL changes the address alone.
    const std::string primary_url = "http://" + down + "/files/[X]r47_ford.zip";
    EXPECT_FALSE(http.head(primary_url, length).ok);
    const std::string fallback = order::fallback_url(primary_url, down, nginx.host());
    ASSERT_TRUE(http.head(fallback, length).ok);
    EXPECT_EQ(fetch(http, fallback, 0, r), file);
}

}  // namespace
}  // namespace kadexa
