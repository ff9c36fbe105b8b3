// kadexa-cli downloads and program-order against the server double and a kadexa-sim
// generation III card: an order of three archives fetched over a link cut twice, resumed,
// unpacked and programmed through the grid's double-click action; then a download killed in
// the middle resumes from its saved part on the next run.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "card_image_file.h"
#include "core/app/helpers.h"
#include "core/files/sector.h"
#include "device_e2e.h"
#include "software_files.h"
#include "support/bn_builder.h"
#include "support/card_image_builder.h"
#include "support/server_double.h"
#include "support/zip_builder.h"

namespace kadexa::e2e {
namespace {

std::string text_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::int64_t size_of(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
}

std::string as_text(const std::vector<std::byte>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// A generation III card holding only its system software in sectors 0 and 1.
std::unique_ptr<SimCard> gen3_system_card(const std::string& dir) {
    const std::string image = dir + "card.img";
    test::CardImageBuilder b(1024);
    b.entry(test::fat_entry(2, "SYSTEM", 0, 2));
    if (!write_card_image(image, 3, b.build()).empty()) return nullptr;
    return std::make_unique<SimCard>(std::vector<std::string>{"--gen", "3", "--image", image});
}

// A .bn file of a software image of whole sectors, made by bn encode.
std::string bn_file(const std::string& dir, const char* name, std::size_t sectors,
                    std::uint8_t seed) {
    const std::string bin = dir + name + ".bin", bn = dir + name + ".bn";
    write_file(bin, software_image(name, sectors, seed));
    const CliResult encoded = run_cli({"bn", "encode", bin, bn});
    return encoded.rc == 0 ? text_of(bn) : std::string{};
}

class CliDownloads : public ::testing::Test {
protected:
    void SetUp() override {
        server.add_account("shop1", "pw&1");
        Make_Dir_Path(home.path() + "info/");
        std::ofstream(home.path() + "info/KDX.ini", std::ios::binary)
            << "user_id=shop1\r\nuser_pswd=pw&1\r\norder_server=" << server.host()
            << "\r\ndownload_server=" << server.host() << "\r\n";
    }
    std::vector<std::string> env() const {
        return {"KADEXA_HOME=" + home.path(), "XDG_CONFIG_HOME=" + config.path()};
    }
    CliResult cli(const std::vector<std::string>& args, int timeout_ms = 180000) {
        return run_cli(args, env(), timeout_ms);
    }
    std::string record(const std::string& serial) {
        return text_of(home.path() + "info/" + serial + ".ini");
    }
    // The archive of one .bn file, served under name. Whole sectors of one byte pack small:
    // noise in a first entry gives the transfer a body worth cutting, and the software file,
    // last, is what the one output name keeps.
    void serve(const std::string& name, const std::string& bn, const std::string& entry,
               std::size_t noise_bytes) {
        server.add_file(name, as_text(test::zip_bytes(
                                  scratch.path(), {{"noise", noise(noise_bytes)}, {entry, bn}})));
    }
    static std::string noise(std::size_t n) {
        std::string s(n, '\0');
        std::uint32_t x = 7;
        for (char& c : s) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
        return s;
    }

    test::ServerDouble server;
    test::TempDir home, config, scratch;
};

struct Software {
    const char* archive;
    const char* name;
    const char* bn;  // what unpacking names it
    std::size_t sectors;
    std::uint8_t seed;
};
constexpr Software kSoftware[] = {
    {"[A]r47_bmw.zip", "BMW", "[a]bmw.bn", 3, 0x10},
    {"[B]r47_ford.zip", "FORD", "[b]ford.bn", 2, 0x40},
    {"[C]r47_opel.zip", "OPEL", "[c]opel.bn", 4, 0x80},
};

TEST_F(CliDownloads, AnOrderIsDownloadedOverACutLinkUnpackedAndProgrammed) {
    std::vector<std::string> archives;
    for (const Software& s : kSoftware) {
        const std::string bn = bn_file(scratch.path(), s.name, s.sectors, s.seed);
        ASSERT_FALSE(bn.empty());
        serve(s.archive, bn, std::string(s.name) + ".bn", 200000);
        archives.push_back(s.archive);
    }
    server.add_order_files("00018000", archives);
    // Twice the link goes down in the middle of a body.
    server.cut_next(kSoftware[0].archive, 70000);
    server.cut_next(kSoftware[2].archive, 90000);

    const CliResult ordered = cli({"order", "00018000"});
    ASSERT_EQ(ordered.rc, 0) << ordered.err;
    const CliResult downloaded = cli({"downloads", "--json"});
    ASSERT_EQ(downloaded.rc, 0) << downloaded.err;
    EXPECT_EQ(downloaded.err.find('\x1b'), std::string::npos)
        << "no terminal controls where stderr is no terminal: " << downloaded.err;
    const nlohmann::json list = nlohmann::json::parse(downloaded.out);
    ASSERT_EQ(list["orders"].size(), 1u) << downloaded.out;
    EXPECT_EQ(list["orders"][0]["serial"], "00018000");
    EXPECT_EQ(list["orders"][0]["progress"], "3/3(100%)") << downloaded.out;
    EXPECT_EQ(list["orders"][0]["status"].get<std::string>().rfind("Download Finished(", 0), 0u)
        << "the final list shows the record as it ends";
    EXPECT_NE(record("00018000").find("Status=Download Finished"), std::string::npos);
    for (const Software& s : kSoftware) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(size_of(home.path() + "order/00018000/" + s.archive), -1) << "unpacked";
        EXPECT_GT(size_of(home.path() + "order/00018000/" + s.bn), 0);
        EXPECT_NE(record("00018000").find(server.file_url(s.archive) + "=2"), std::string::npos);
    }
    // The cut files came again from where their partial copies ended.
    int ranged = 0;
    for (const auto& r : server.requests())
        if (r.method == "GET" && !r.range.empty()) ++ranged;
    EXPECT_GE(ranged, 2);

    const auto card = gen3_system_card(scratch.path());
    ASSERT_TRUE(card && card->ready());
    const CliResult programmed = cli({"program-order", "00018000", "--port", card->link()});
    ASSERT_EQ(programmed.rc, 0) << programmed.err << programmed.out;
    EXPECT_NE(record("00018000").find("Status=Program OK"), std::string::npos);
    const CliResult listed = cli({"list", "--json", "--port", card->link()});
    ASSERT_EQ(listed.rc, 0) << listed.err;
    const nlohmann::json cat = nlohmann::json::parse(listed.out);
    for (const Software& s : kSoftware) {
        bool found = false;
        for (const auto& e : cat["catalogue"]) found |= e["name"] == s.name;
        EXPECT_TRUE(found) << s.name << " " << cat.dump();
    }
}

TEST_F(CliDownloads, AKilledDownloadResumesFromItsSavedPart) {
    std::string big = bn_file(scratch.path(), "BIG", 40, 0x21);
    ASSERT_FALSE(big.empty());
    const char* archive = "[D]r47_big.zip";
    serve(archive, big, "BIG.bn", 3 * 1024 * 1024);
    server.add_order_files("00018001", {archive});
    server.stall_next(archive, 1500000);
    ASSERT_EQ(cli({"order", "00018001"}).rc, 0);

    const std::string partial = home.path() + "order/00018001/" + archive + ".tmp";
    std::int64_t saved = -1;
    {
        Child running(kCli, {"downloads"}, {.extra_env = env(), .cwd = {}});
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        while (Clock::now() < deadline && size_of(partial) < 1000000)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        running.send(SIGKILL);
        running.wait(5000);
        saved = size_of(partial);
    }
    server.release_stalls();
    ASSERT_GT(saved, 0) << "the partial file was saved before the kill";

    // The killed run never released its slot: the new run's first "full" resets the slots.
    const CliResult resumed = cli({"downloads"});
    ASSERT_EQ(resumed.rc, 0) << resumed.err;
    EXPECT_NE(resumed.out.find("Download Finished("), std::string::npos) << resumed.out;
    EXPECT_NE(resumed.out.find("1/1(100%)"), std::string::npos) << resumed.out;
    std::string last_range;
    for (const auto& r : server.requests_to(std::string("/files/") + archive))
        if (r.method == "GET") last_range = r.range;
    EXPECT_EQ(last_range, "bytes=" + std::to_string(saved - 1) + "-");
    EXPECT_EQ(text_of(home.path() + "order/00018001/[d]big.bn"), big)
        << "the software file, unpacked last, is what the output name holds";
    EXPECT_NE(record("00018001").find("Status=Download Finished"), std::string::npos);
}

TEST_F(CliDownloads, AnOrderThatPlacesNothingOnTheCardIsNotProgrammed) {
    // A finished order for a card that holds no system software: the install places nothing.
    const std::string bn = bn_file(scratch.path(), "FORD", 2, 0x40);
    ASSERT_FALSE(bn.empty());
    Make_Dir_Path(home.path() + "order/00018000/");
    std::ofstream(home.path() + "order/00018000/[b]ford.bn", std::ios::binary) << bn;
    std::ofstream(home.path() + "info/KDX.ini", std::ios::app) << "KDX_NO=00018000\r\n";
    const std::string finished = "Status=Download Finished\r\ntotalfiles=1\r\n" +
                                 server.file_url("[B]r47_ford.zip") + "=2\r\nDate=x\r\n";
    std::ofstream(home.path() + "info/00018000.ini", std::ios::binary) << finished;
    const std::string image = scratch.path() + "blank.img";
    ASSERT_EQ(write_card_image(image, 3, test::CardImageBuilder(1024).build()), "");
    SimCard card({"--gen", "3", "--image", image});
    ASSERT_TRUE(card.ready());

    const CliResult r = cli({"program-order", "00018000", "--port", card.link()});
    EXPECT_NE(r.rc, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find("Programmed"), std::string::npos) << r.out;
    EXPECT_EQ(record("00018000"), finished) << "the order is not marked programmed";
}

// Server text is shown with its control characters escaped, in messages and in the list: an
// order reply holding a screen clear and a bare line start, and a file name holding an escape.
TEST_F(CliDownloads, ServerTextIsShownWithItsControlsEscaped) {
    server.add_order_files("00018000", {"[X]r47_ford.zip"});
    server.script(test::ServerDouble::Endpoint::Order, "\x1b[2J\rBN_CODE=20121003=7");
    const CliResult refused = cli({"order", "00018000"});
    EXPECT_EQ(refused.rc, 1);
    EXPECT_NE(refused.err.find("\\x1B[2J\\r"), std::string::npos) << refused.err;

    const CliResult ordered = cli({"order", "00018000"});
    ASSERT_EQ(ordered.rc, 0) << ordered.err;
    server.script(test::ServerDouble::Endpoint::FileList,
                  server.file_url("[X]\x1b[2Jford.zip") + "\r\n");
    const CliResult listed = cli({"downloads"});
    EXPECT_NE(listed.err.find("[X]\\x1B[2Jford.zip"), std::string::npos) << listed.err;
    for (const CliResult* r : {&refused, &ordered, &listed}) {
        EXPECT_EQ(r->out.find_first_of("\x1b\r"), std::string::npos) << r->out;
        EXPECT_EQ(r->err.find_first_of("\x1b\r"), std::string::npos) << r->err;
    }
}

}  // namespace
}  // namespace kadexa::e2e
