// kadexa-cli order against the server double: the order placed, its record and the one
// settings line; a refused serial and a missing order server; the version check, sent by order
// and not by the commands that only read the card.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "core/app/helpers.h"
#include "e2e/device_e2e.h"
#include "support/server_double.h"
#include "support/temp_dir.h"

namespace kadexa {
namespace {

// Each test gets its own server double and its own folders. A test adds accounts and order files
// to the server, writes the settings, runs the order command and then reads the files it left
// under home.
class CliOrder : public ::testing::Test {
protected:
    void write_settings(bool with_server) {
        Make_Dir_Path(home.path() + "info/");
        // Opening the file this way empties it, so a second call replaces the settings, including
        // any line the program has added since.
        std::ofstream out(home.path() + "info/KDX.ini", std::ios::binary);
        out << "user_id=shop1\r\nuser_pswd=pw&1\r\n";
        if (with_server) out << "order_server=" << server.host() << "\r\n";
    }
    e2e::CliResult order(const std::string& serial) {
        // Both folders are passed in the environment, so the run works on the settings written
        // above.
        return e2e::run_cli({"order", serial},
                            {"KADEXA_HOME=" + home.path(), "XDG_CONFIG_HOME=" + config.path()},
                            30000);
    }
    // A file that cannot be opened gives an empty string, which the searches in the tests then
    // report as a missing text.
    std::string text(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    test::ServerDouble server;
    test::TempDir home, config;
};

TEST_F(CliOrder, OrdersASerialTwiceWithOneSettingsLine) {
    server.add_account("shop1", "pw&1");
    server.add_order_files("00018000", {"[X]r47_ford.zip"});
    write_settings(true);
    const auto first = order("00018000");
    ASSERT_EQ(first.rc, 0) << first.err;
    EXPECT_NE(first.out.find("Order number: " + server.last_order_no()), std::string::npos)
        << first.out;
    const auto second = order("00018000");
    ASSERT_EQ(second.rc, 0) << second.err;
    // Position 0 means the record begins with these two lines. last_order_no is asked again after
    // the second order, so the record must carry that order's number.
    EXPECT_EQ(text(home.path() + "info/00018000.ini")
                  .find("Status=Order accepted\r\nOrder_NO=" + server.last_order_no() + "\r\n"),
              0u);
    const std::string settings = text(home.path() + "info/KDX.ini");
    EXPECT_EQ(settings.find("KDX_NO=00018000"), settings.rfind("KDX_NO=00018000"));
    // The check above also holds when the line is missing, as find and rfind then both give npos.
    // This one makes sure that it is there once.
    EXPECT_NE(settings.find("KDX_NO=00018000"), std::string::npos);
}

TEST_F(CliOrder, RefusalsAndMissingSettings) {
    server.add_account("shop1", "pw&1");
    write_settings(true);
    // No order files were added for this serial, so it is the server that refuses it, with exit
    // code 1. The next serial is malformed and counts as a usage mistake, with exit code 2.
    const auto unserved = order("00099999");
    EXPECT_EQ(unserved.rc, 1);
    EXPECT_NE(unserved.err.find("Kadexa number error"), std::string::npos) << unserved.err;
    EXPECT_EQ(order("../etc").rc, 2);
    // Writes the same user again but without the order_server line, and the error must name the
    // key to fill in.
    write_settings(false);
    const auto no_server = order("00018000");
    EXPECT_EQ(no_server.rc, 1);
    EXPECT_NE(no_server.err.find("order_server="), std::string::npos) << no_server.err;
}

// The version check goes with the commands that talk to the order server: a command that
// only reads the card sends no request at all, while order still checks the version first.
TEST_F(CliOrder, OnlyOrderCommandsSendTheVersionCheck) {
    server.add_account("shop1", "pw&1");
    server.add_order_files("00018000", {"[X]r47_ford.zip"});
    write_settings(true);
    e2e::SimCard card({"--gen", "5"});
    ASSERT_TRUE(card.ready());
    const std::vector<std::string> env = {"KADEXA_HOME=" + home.path(),
                                          "XDG_CONFIG_HOME=" + config.path()};
    for (const char* command : {"detect", "info", "list"}) {
        SCOPED_TRACE(command);
        const auto r = e2e::run_cli({command, "--port", card.link()}, env, 60000);
        EXPECT_EQ(r.rc, 0) << r.err;
    }
    EXPECT_TRUE(server.requests().empty()) << server.requests().front().path;
    ASSERT_EQ(order("00018000").rc, 0);
    EXPECT_EQ(server.requests_to("/new/autoinstall/get_install_version.php").size(), 1u);
}

// A server that takes connections and never answers: listening, nothing accepted.
class SilentServer {
public:
    SilentServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), len) != 0 ||
            ::listen(fd_, 16) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return;
        port_ = ntohs(a.sin_port);
    }
    ~SilentServer() {
        if (fd_ >= 0) ::close(fd_);
    }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

TEST_F(CliOrder, CtrlCEndsARequestToASilentServerAtOnce) {
    SilentServer silent;
    ASSERT_NE(silent.port(), 0);
    Make_Dir_Path(home.path() + "info/");
    std::ofstream(home.path() + "info/KDX.ini", std::ios::binary)
        << "user_id=shop1\r\nuser_pswd=pw&1\r\norder_server=127.0.0.1:" << silent.port() << "\r\n";
    e2e::Child cli(e2e::kCli, {"order", "00018000"},
                   {.extra_env = {"KADEXA_HOME=" + home.path(), "XDG_CONFIG_HOME=" + config.path()},
                    .cwd = {}});
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // a request is waiting
    const auto asked = e2e::Clock::now();
    cli.send(SIGINT);
    EXPECT_EQ(cli.wait(20000), 130) << cli.err();
    EXPECT_LT(e2e::Clock::now() - asked, std::chrono::seconds(5)) << "stopped promptly";
}

}  // namespace
}  // namespace kadexa
