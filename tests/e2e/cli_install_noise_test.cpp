// kadexa-cli install against kadexa-sim cards that already hold software: a byte flipped on
// the line while the mapping table is read leaves the catalogue as it is and the install goes
// on; an item declined as already on the card is said not to be installed, and the card is
// not written.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "card_image_file.h"
#include "cli_catalogue_json.h"
#include "device_e2e.h"
#include "sim/image_file.h"
#include "sim/sparse_store.h"
#include "software_files.h"
#include "support/card_image_builder.h"

namespace kadexa::e2e {
namespace {

std::string make_bn(const std::string& dir, const std::string& name, std::size_t sectors,
                    std::uint8_t seed) {
    write_file(dir + name + ".bin", software_image(name, sectors, seed));
    const CliResult encoded = run_cli({"bn", "encode", dir + name + ".bin", dir + name + ".bn"});
    EXPECT_EQ(encoded.rc, 0) << encoded.err;
    return dir + name + ".bn";
}

// A mapped card holding its system software and FORD (logical 2 to 4), its table in the pair
// that the reads find: IV's one pair, V's highest (the three below are erased).
std::string mapped_card(const std::string& dir, int gen) {
    const std::string image = dir + "card.img";
    const std::uint32_t sectors = gen == 4 ? 14999 : 8000 - 32;
    test::CardImageBuilder b(sectors, true);
    b.entry(test::fat_entry(2, gen == 5 ? "SYSTEM" : "OBDII", 0, 2));
    b.entry(test::fat_entry(2, "FORD", 2, 3));
    if (gen == 4) b.table_at(15000, 15001);
    if (gen == 5) b.table_at(7998, 7999);
    EXPECT_EQ(write_card_image(image, gen, b.build()), "");
    return image;
}

TEST(CliInstallNoise, AByteFlippedWhileTheTableIsReadNeitherWipesTheCatalogueNorFailsTheInstall) {
    struct Case {
        int gen;
        const char* block;
        const char* why;
    };
    constexpr Case cases[] = {
        {4, "1", "generation IV: the first pull of its one copy"},
        {5, "49", "generation V: the first pull of its highest copy, after three erased ones"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        test::TempDir dir;
        const std::string image = mapped_card(dir.path(), c.gen);
        SimCard card(
            {"--gen", std::to_string(c.gen), "--image", image, "--corrupt-block", c.block});
        ASSERT_TRUE(card.ready()) << card.process().err();
        const CliResult r = run_cli({"install", "--yes", make_bn(dir.path(), "TESTA", 2, 0x20),
                                     make_bn(dir.path(), "TESTB", 2, 0x30), "--port", card.link()},
                                    {}, 120000);
        EXPECT_EQ(r.rc, 0) << r.out << r.err;
        EXPECT_NE(r.out.find("Installed: TESTA"), std::string::npos) << r.out << r.err;
        EXPECT_NE(r.out.find("Installed: TESTB"), std::string::npos) << r.out << r.err;
        const nlohmann::json after = list_json(card.link());
        EXPECT_NE(entry_named(after, "FORD"), nullptr) << after.dump();
        EXPECT_NE(entry_named(after, "TESTA"), nullptr) << after.dump();
    }
}

TEST(CliInstallNoise, ADuplicateDeclinedIsNotInstalledAndTheCardIsNotWritten) {
    test::TempDir dir;
    const std::string image = mapped_card(dir.path(), 4);
    SimCard card({"--gen", "4", "--image", image});
    ASSERT_TRUE(card.ready()) << card.process().err();
    const std::string testa = make_bn(dir.path(), "TESTA", 2, 0x20);
    const CliResult first = run_cli({"install", "--yes", testa, "--port", card.link()}, {}, 120000);
    ASSERT_EQ(first.rc, 0) << first.out << first.err;
    const std::vector<std::uint8_t> before = read_file(image);

    const CliResult again = run_cli({"install", "--no", testa, "--port", card.link()}, {}, 120000);
    EXPECT_EQ(again.rc, 1) << again.out << again.err;
    EXPECT_EQ(again.out.find("Installed: TESTA"), std::string::npos) << again.out;
    EXPECT_NE(again.err.find("Not installed: TESTA"), std::string::npos) << again.err;
    EXPECT_EQ(read_file(image), before) << "neither the FAT nor the table pair rewritten";
}

TEST(CliInstallNoise, ACardWhoseTableNoReadGivesIsNotWrittenOver) {
    test::TempDir dir;
    const std::string image = mapped_card(dir.path(), 4);
    {
        // One damaged byte of the table's first sector, on the card itself.
        sim::SparseStore store;
        sim::ImageOpen open = sim::ImageFile::open(
            image, 4, store, [](sim::BlockKey) { return true; }, [](const std::string&) {});
        ASSERT_NE(open.file, nullptr) << open.error;
        std::vector<std::uint8_t> a = store.read_block(15000);
        a[100] ^= 0x10;
        open.file->write(15000, 0, a);
    }
    const std::vector<std::uint8_t> before = read_file(image);
    SimCard card({"--gen", "4", "--image", image});
    ASSERT_TRUE(card.ready()) << card.process().err();
    const std::string unknown = "could not be read, so what the card holds is not known";

    const CliResult info = run_cli({"info", "--port", card.link()}, {}, 60000);
    EXPECT_NE(info.out.find("no copy could be read: the catalogue is not known"), std::string::npos)
        << info.out;
    const CliResult installed =
        run_cli({"install", "--yes", make_bn(dir.path(), "TESTA", 2, 0x20), "--port", card.link()},
                {}, 120000);
    EXPECT_EQ(installed.rc, 1) << installed.out << installed.err;
    EXPECT_NE(installed.err.find(unknown), std::string::npos) << installed.err;
    EXPECT_NE(installed.err.find("Read the card again? yes"), std::string::npos) << installed.err;
    EXPECT_NE(installed.err.find("Not installed: TESTA"), std::string::npos) << installed.err;
    const CliResult removed =
        run_cli({"remove", "--all", "--no", "--port", card.link()}, {}, 60000);
    EXPECT_EQ(removed.rc, 1) << removed.out << removed.err;
    EXPECT_NE(removed.err.find(unknown), std::string::npos) << removed.err;
    EXPECT_EQ(read_file(image), before) << "neither a fresh table nor an empty FAT";
}

}  // namespace
}  // namespace kadexa::e2e
