// kadexa-cli print on a kadexa-sim generation VI card over a pty: two screenshots under
// PrintScreen filed with a stand-in customer-records program that records its requests.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <thread>

#include "device_e2e.h"
#include "support/bn2_builder.h"

namespace kadexa::e2e {
namespace {

namespace fsys = std::filesystem;

// Answers request 1 with customer C9, keeps a copy of every request and filed picture.
constexpr const char* kCrm = R"sh(#!/bin/sh
n=$(ls ../log | grep -c txt)
cp CRMREQ.txt "../log/$n.txt"
case "$(head -n 1 CRMREQ.txt)" in
  1) printf 'C9\n' > CRMOUT.txt ;;
  2) cp "$(sed -n 4p CRMREQ.txt)" "../log/$n.jpg"; echo ok > CRMOUT.txt ;;
  3) echo ok > CRMOUT.txt ;;
esac
)sh";

std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A card with two screenshots under PrintScreen, the customer-records program crm in the
// data folder home; nullptr when it cannot be made.
std::unique_ptr<SimCard> card_with_two_shots(const test::TempDir& home,
                                             const std::vector<std::string>& env, const char* crm) {
    fsys::create_directories(home.path() + "CRM");
    fsys::create_directories(home.path() + "log");
    const std::string program = home.path() + "CRM/CRM";
    std::ofstream(program) << crm;
    ::chmod(program.c_str(), 0755);

    auto card = std::make_unique<SimCard>(
        std::vector<std::string>{"--gen", "6", "--image", home.path() + "card.img"});
    if (!card->ready() || run_cli({"format", "--yes", "--port", card->link()}, env, 120000).rc != 0)
        return nullptr;
    std::vector<std::uint8_t> colour(768000);
    for (std::size_t i = 0; i < colour.size(); i += 2) colour[i + 1] = 0xF8;  // all red
    const std::string bundle = home.path() + "shots.bn2";
    const auto bytes = test::make_bn2(
        {{.path = "PrintScreen\\a.raw4", .data = std::vector<std::uint8_t>(192000, 0x88)},
         {.path = "PrintScreen\\b.raw15", .data = colour}});
    std::ofstream(bundle, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    const CliResult installed =
        run_cli({"bn2", "install", bundle, "--visible", "--port", card->link()}, env, 120000);
    if (installed.rc != 0) return nullptr;
    return card;
}

TEST(CliPrint, TwoScreenshotsAreFiledUnderOneCustomerAndTheExchangeFolderIsLeftEmpty) {
    if (std::system("command -v djpeg >/dev/null 2>&1") != 0) GTEST_SKIP() << "needs djpeg";
    test::TempDir home, config;
    const std::vector<std::string> env{"KADEXA_HOME=" + home.path(),
                                       "XDG_CONFIG_HOME=" + config.path()};
    const auto made = card_with_two_shots(home, env, kCrm);
    ASSERT_TRUE(made);
    const SimCard& card = *made;

    const CliResult printed = run_cli(
        {"print", "PrintScreen\\a.raw4", "PrintScreen\\b.raw15", "--json", "--port", card.link()},
        env, 120000);
    ASSERT_EQ(printed.rc, 0) << printed.err << printed.out;
    const nlohmann::json j = nlohmann::json::parse(printed.out);
    EXPECT_EQ(j["filed"].size(), 2u) << printed.out;
    // The bar on stderr counts the pictures; stdout holds the JSON alone.
    EXPECT_NE(printed.err.find("]  50%"), std::string::npos) << printed.err;
    EXPECT_NE(printed.err.find("] 100%"), std::string::npos) << printed.err;
    EXPECT_EQ(read_text(home.path() + "log/0.txt"), "1\n");
    EXPECT_EQ(read_text(home.path() + "log/3.txt"), "3\nC9\n");
    EXPECT_FALSE(fsys::exists(home.path() + "log/4.txt")) << "one closing request";
    EXPECT_TRUE(fsys::is_empty(home.path() + "CRM/KDX"));
    for (const char* jpg : {"log/1.jpg", "log/2.jpg"}) {
        SCOPED_TRACE(jpg);
        const std::string path = home.path() + jpg;
        ASSERT_TRUE(fsys::exists(path));
        const std::string check = "djpeg -pnm '" + path + "' | head -c 20 | grep -q '800 480'";
        EXPECT_EQ(std::system(check.c_str()), 0) << "an 800 x 480 picture";
    }
}

// The first filing takes a while; SIGTERM comes during it. That picture is filed, the run
// stops before the next, the customer-records session is closed, and the exit says so.
constexpr const char* kSlowCrm = R"sh(#!/bin/sh
n=$(ls ../log | grep -c txt)
cp CRMREQ.txt "../log/$n.txt"
case "$(head -n 1 CRMREQ.txt)" in
  1) printf 'C9\n' > CRMOUT.txt ;;
  2) touch ../log/filing; sleep 1; echo ok > CRMOUT.txt ;;
  3) echo ok > CRMOUT.txt ;;
esac
)sh";

TEST(CliPrint, ASignalStopsTheRunAfterThePictureBeingFiled) {
    if (std::system("command -v djpeg >/dev/null 2>&1") != 0) GTEST_SKIP() << "needs djpeg";
    test::TempDir home, config;
    const std::vector<std::string> env{"KADEXA_HOME=" + home.path(),
                                       "XDG_CONFIG_HOME=" + config.path()};
    const auto card = card_with_two_shots(home, env, kSlowCrm);
    ASSERT_TRUE(card);
    Child print(kCli,
                {"print", "PrintScreen\\a.raw4", "PrintScreen\\b.raw15", "--port", card->link()},
                {.extra_env = env, .cwd = {}});
    for (int i = 0; i < 600 && !fsys::exists(home.path() + "log/filing"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(fsys::exists(home.path() + "log/filing")) << print.err();
    print.send(SIGTERM);
    EXPECT_EQ(print.wait(60000), 143) << print.err();
    EXPECT_NE(print.err().find("kadexa-cli: interrupted; 1 of 2 pictures filed"), std::string::npos)
        << print.err();
    EXPECT_EQ(read_text(home.path() + "log/2.txt"), "3\nC9\n") << "the session is closed";
    EXPECT_FALSE(fsys::exists(home.path() + "log/3.txt")) << "no second filing";
}
}  // namespace
}  // namespace kadexa::e2e
