// https: the client checks the server's certificate against the system's store, so a server
// with a certificate of its own making is refused before any request reaches it.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/download/curl_http_client.h"
#include "support/child_process.h"
#include "support/server_double.h"
#include "support/temp_dir.h"

namespace kadexa {
namespace {

namespace fs = std::filesystem;

TEST(CurlHttps, AnUntrustedCertificateIsRefused) {
    if (!fs::exists("/usr/bin/openssl")) GTEST_SKIP() << "openssl is not installed";
    test::TempDir dir;
    const std::string cert = dir.path() + "cert.pem", key = dir.path() + "key.pem";
    test::ChildProcess make_cert(
        "/usr/bin/openssl",
        {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert, "-days",
         "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
    ASSERT_EQ(make_cert.wait(60000), 0) << make_cert.err();

    test::ServerDouble server(cert, key);
    ASSERT_EQ(server.base().rfind("https://", 0), 0u);
    const std::string url = server.base() + "/new/autoinstall/get_install_version.php";

    // The server itself is sound: a client that trusts this certificate gets the page.
    if (fs::exists("/usr/bin/curl")) {
        test::ChildProcess trusting("/usr/bin/curl", {"-sS", "--cacert", cert, url});
        EXPECT_EQ(trusting.wait(60000), 0) << trusting.err();
        EXPECT_EQ(trusting.out(), "V8.00");
    }
    const std::size_t before = server.requests().size();

    CurlHttpClient http;
    std::string body;
    const HttpResult r = http.get_text(url, body);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.empty());
    EXPECT_EQ(server.requests().size(), before) << "no request got through";
}

}  // namespace
}  // namespace kadexa
