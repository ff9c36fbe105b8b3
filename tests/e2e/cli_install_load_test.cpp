// kadexa-cli install with a file that cannot be loaded: the file, the fault code and the
// reason are named, and nothing reaches the card.
#include <gtest/gtest.h>

#include "card_image_file.h"
#include "device_e2e.h"
#include "software_files.h"
#include "support/card_image_builder.h"

namespace kadexa::e2e {
namespace {

TEST(CliInstallLoad, AFileThatDoesNotLoadIsNamedWithItsFaultAndWhy) {
    test::TempDir dir;
    const std::string image = dir.path() + "card.img";
    test::CardImageBuilder b(1024);
    b.entry(test::fat_entry(2, "SYSTEM", 0, 2));
    ASSERT_EQ(write_card_image(image, 3, b.build()), "");
    SimCard card({"--gen", "3", "--image", image});
    ASSERT_TRUE(card.ready()) << card.process().err();
    const std::string good = dir.path() + "FORD.bn";
    write_file(dir.path() + "FORD.bin", software_image("FORD", 3, 0x40));
    ASSERT_EQ(run_cli({"bn", "encode", dir.path() + "FORD.bin", good}).rc, 0);
    std::vector<std::uint8_t> spoiled = read_file(good);
    spoiled.resize(spoiled.size() / 2);
    write_file(dir.path() + "cut.bn", spoiled);
    write_file(dir.path() + "junk.bn", {'j', 'u', 'n', 'k', 'j', 'u', 'n', 'k'});
    struct Case {
        const char* file;
        const char* said;
    };
    constexpr Case kCases[] = {
        {"junk.bn", ": not loaded, fault code 0011: not a software file"},
        {"cut.bn", ": not loaded, fault code 0011: not a software file, or cut short"},
        {"missing.bn", ": not loaded, fault code 0010: the file cannot be opened or read"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.file);
        const std::string path = dir.path() + c.file;
        const CliResult r =
            run_cli({"install", good, path, "--yes", "--port", card.link()}, {}, 60000);
        EXPECT_EQ(r.rc, 1);
        EXPECT_NE(r.err.find("kadexa-cli: " + path + c.said), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("; nothing installed"), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace kadexa::e2e
