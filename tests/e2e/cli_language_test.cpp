// kadexa-cli in the language of the run: its own lines follow --lang, or language= of KDX.ini,
// from start to end, as the texts it takes from the window's tables do.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "card_image_file.h"
#include "device_e2e.h"
#include "software_files.h"
#include "support/card_image_builder.h"

namespace kadexa::e2e {
namespace {

// The words of a line written in Latin letters, with the names a line may carry whatever its
// language (the program, the card's brand and the software's names) taken out.
bool has_english_words(std::string line, const std::vector<std::string>& names) {
    for (const std::string& n : names)
        for (std::size_t at = line.find(n); at != std::string::npos; at = line.find(n))
            line.erase(at, n.size());
    int run = 0;
    for (const char c : line) {
        run = std::isalpha(static_cast<unsigned char>(c)) ? run + 1 : 0;
        if (run >= 3) return true;
    }
    return false;
}

TEST(CliLanguage, AMissingCartridgeIsSaidInTheLanguageOfTheRun) {
    struct Case {
        std::vector<std::string> args;
        const char* ini;  // language= of KDX.ini, or null
        const char* said;
        const char* why;
    };
    const Case kCases[] = {
        {{"--lang", "1"}, nullptr, "kadexa-cli: 找不到軟體匣\n", "--lang 1"},
        {{"--lang", "zh_CN"}, nullptr, "kadexa-cli: 找不到软件匣\n", "--lang zh_CN"},
        {{}, "3", "kadexa-cli: カートリッジが見つかりません\n", "language=3 of KDX.ini"},
        {{"--lang", "0"}, "3", "kadexa-cli: no cartridge found\n", "--lang before the setting"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        test::TempDir home;
        if (c.ini) {
            std::filesystem::create_directories(home.path() + "info");
            std::ofstream(home.path() + "info/KDX.ini") << "language=" << c.ini << "\n";
        }
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"list", "--port", "/nonexistent/card"});
        const CliResult r = run_cli(args, {"KADEXA_HOME=" + home.path(), "LANG=C"}, 20000);
        EXPECT_EQ(r.rc, 3) << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    }
}

TEST(CliLanguage, AnInstallSpeaksOneLanguageFromStartToEnd) {
    test::TempDir dir;
    const std::string image = dir.path() + "card.img";
    test::CardImageBuilder b(1024);
    b.entry(test::fat_entry(2, "SYSTEM", 0, 2));
    ASSERT_TRUE(write_card_image(image, 3, b.build()).empty());
    SimCard card({"--gen", "3", "--serial", "00 00 07 31", "--image", image});
    ASSERT_TRUE(card.ready());
    const std::string bin = dir.path() + "FORD.bin", bn = dir.path() + "FORD.bn";
    write_file(bin, software_image("FORD", 2, 0x40));
    ASSERT_EQ(run_cli({"bn", "encode", bin, bn}).rc, 0);

    const CliResult r =
        run_cli({"--lang", "2", "install", "--port", card.link(), "--yes", bn}, {"LANG=C"}, 120000);
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_NE(r.out.find("已安装：FORD\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("剩余空间："), std::string::npos) << r.out;
    const std::vector<std::string> names{"kadexa-cli", "Kadexa", "FORD", card.link()};
    for (const std::string& said : {r.out, r.err}) {
        std::size_t at = 0;
        while (at < said.size()) {
            const std::size_t end = std::min(said.find('\n', at), said.size());
            const std::string line = said.substr(at, end - at);
            EXPECT_FALSE(has_english_words(line, names)) << line;
            at = end + 1;
        }
    }
}

}  // namespace
}  // namespace kadexa::e2e
