// kadexa-cli on a kadexa-sim generation VI card (type 0x8D, 32768 units) over a pty: the
// file system formatted, BN files and a bundle installed, a file read back byte-exact and
// deleted, the listing kept across a restart from the image file; a directory table with a
// sibling cycle reported without a hang; an old-layout card converted and listed.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "cli_catalogue_json.h"
#include "core/catalogue/mapping_table_format.h"
#include "core/files/sector.h"
#include "device_e2e.h"
#include "sim/gen6_commands.h"
#include "sim/image_file.h"
#include "sim/sparse_store.h"
#include "software_files.h"
#include "support/bn2_builder.h"
#include "support/bn_builder.h"
#include "support/card_image_builder.h"

namespace kadexa::e2e {
namespace {

using files::kSectorSize;

// Changes the stored blocks of an image file while no simulator has it open.
void patch_image(const std::string& path, int generation,
                 const std::function<void(sim::SparseStore&, sim::ImageFile&)>& patch) {
    sim::SparseStore store;
    sim::ImageOpen open = sim::ImageFile::open(
        path, generation, store, [](sim::BlockKey) { return true; }, [](const std::string&) {});
    ASSERT_NE(open.file, nullptr) << open.error;
    patch(store, *open.file);
}

TEST(CliFs6Files, AFreshCardIsFormattedInstalledReadBackAndKeepsItsListingAcrossARestart) {
    test::TempDir dir;
    const std::string image = dir.path() + "card.img";
    auto card = std::make_unique<SimCard>(std::vector<std::string>{"--gen", "6", "--image", image});
    ASSERT_TRUE(card->ready());

    const CliResult formatted = run_cli({"format", "--yes", "--port", card->link()}, {}, 120000);
    ASSERT_EQ(formatted.rc, 0) << formatted.err;

    std::vector<std::string> install{"install", "--yes", "--port", card->link()};
    for (const auto& [name, sectors, seed] :
         {std::tuple{"BMW", 3, 0x10}, std::tuple{"FORD", 2, 0x40}}) {
        const std::string bin = dir.path() + name + ".bin", bn = dir.path() + name + ".bn";
        write_file(bin, software_image(name, static_cast<std::size_t>(sectors),
                                       static_cast<std::uint8_t>(seed)));
        ASSERT_EQ(run_cli({"bn", "encode", bin, bn}).rc, 0);
        install.push_back(bn);
    }
    const CliResult installed = run_cli(install, {}, 120000);
    ASSERT_EQ(installed.rc, 0) << installed.err;

    std::vector<std::uint8_t> audi(kSectorSize + 300);
    for (std::size_t i = 0; i < audi.size(); ++i) audi[i] = static_cast<std::uint8_t>(i * 13);
    const std::string bundle = dir.path() + "set.bn2";
    write_file(bundle, test::make_bn2({{.path = "Europe\\Germany\\AUDI", .data = audi},
                                       {.path = "Europe\\Germany\\VW", .data = {9, 9, 9}}}));
    const CliResult bundled =
        run_cli({"bn2", "install", bundle, "--visible", "--port", card->link()}, {}, 120000);
    ASSERT_EQ(bundled.rc, 0) << bundled.err;

    const nlohmann::json before = list_json(card->link());
    for (const char* name : {"BMW", "FORD", "AUDI", "VW"})
        EXPECT_NE(entry_named(before, name), nullptr) << name << " " << before.dump();

    // Read back by folder and name: the data, then erased flash to the unit's end.
    const std::string back = dir.path() + "audi.back";
    const CliResult read =
        run_cli({"read", "Europe\\Germany\\AUDI", back, "--port", card->link()}, {}, 60000);
    ASSERT_EQ(read.rc, 0) << read.err;
    std::vector<std::uint8_t> want = audi;
    want.resize(2 * kSectorSize, 0xFF);
    EXPECT_EQ(read_file(back), want);
    // By slot, with the default name in the current folder.
    const nlohmann::json* ford = entry_named(before, "FORD");
    ASSERT_NE(ford, nullptr);
    const CliResult by_slot =
        run_cli({"read", std::to_string((*ford)["slot"].get<int>()), "--port", card->link()}, {},
                60000, dir.path());
    ASSERT_EQ(by_slot.rc, 0) << by_slot.err;
    EXPECT_EQ(read_file(dir.path() + "FORDV1.00.bin").size(), 2 * kSectorSize) << by_slot.out;

    const CliResult nothing =
        run_cli({"read", "Europe\\NOSUCH", "--port", card->link()}, {}, 60000);
    EXPECT_EQ(nothing.rc, 1);
    EXPECT_NE(nothing.err.find("no Europe\\NOSUCH on the card"), std::string::npos) << nothing.err;

    const CliResult removed =
        run_cli({"remove", "AUDI", "--yes", "--port", card->link()}, {}, 120000);
    ASSERT_EQ(removed.rc, 0) << removed.err;
    const nlohmann::json after = list_json(card->link());
    EXPECT_EQ(entry_named(after, "AUDI"), nullptr) << after.dump();
    EXPECT_NE(entry_named(after, "VW"), nullptr) << after.dump();

    card->unplug();
    card = std::make_unique<SimCard>(std::vector<std::string>{"--gen", "6", "--image", image});
    ASSERT_TRUE(card->ready());
    EXPECT_EQ(list_json(card->link())["catalogue"], after["catalogue"]);
    card->unplug();

    // A sibling link of the last file back to the first: found and reported, no hang.
    patch_image(image, 6, [](sim::SparseStore& store, sim::ImageFile& file) {
        std::vector<std::uint8_t> unit0 = store.read_block(0);
        std::uint16_t last = 0;
        // Entry 0 is the root; its first child is entry 1 ("SYSTEM"). Follow the siblings.
        for (std::uint16_t e = 1, n = 0; e != 0 && n < 256; ++n) {
            last = e;
            e = static_cast<std::uint16_t>(unit0[256u * e + 6] << 8 | unit0[256u * e + 7]);
        }
        unit0[256u * last + 6] = 0;
        unit0[256u * last + 7] = 1;
        file.write(0, 0, unit0);
    });
    card = std::make_unique<SimCard>(std::vector<std::string>{"--gen", "6", "--image", image});
    ASSERT_TRUE(card->ready());
    const CliResult cycle = run_cli({"list", "--port", card->link()}, {}, 60000);
    EXPECT_NE(cycle.err.find("links back to node 1"), std::string::npos) << cycle.err;
}

TEST(CliFs6Files, AnOldLayoutCardIsConvertedAndListed) {
    test::TempDir dir;
    const std::string image = dir.path() + "old.img";
    // 60000 units: the old mapping table lies in 59998 and 59999.
    catalogue::MappingTable table = catalogue::fresh_mapping_table();
    table[0] = 300;
    table[1] = 5;
    table[2] = 302;
    table[catalogue::kSumEntry] = catalogue::mapping_sum(table);
    const auto map = catalogue::encode_mapping_table(table);
    const KDX_FatData system = test::fat_entry(2, "SYSTEM", 0, 3, {}, "V9");
    patch_image(image, 6, [&](sim::SparseStore&, sim::ImageFile& file) {
        file.write(59998, 0, std::span(map).first(kSectorSize));
        file.write(59999, 0, std::span(map).subspan(kSectorSize));
        file.write(sim::kSystemSpaceKey + 5, 0, test::fat_sector(std::span(&system, 1)));
        file.write(300, 0, std::vector<std::uint8_t>(kSectorSize, 0x3C));
    });
    SimCard card({"--gen", "6", "--units", "60000", "--image", image});
    ASSERT_TRUE(card.ready());
    // Any command that answers the questions yes converts the card at its detection.
    const CliResult converted =
        run_cli({"remove", "--all", "--yes", "--port", card.link()}, {}, 120000);
    ASSERT_EQ(converted.rc, 0) << converted.err;
    const nlohmann::json list = list_json(card.link());
    const nlohmann::json* sys = entry_named(list, "SYSTEM");
    ASSERT_NE(sys, nullptr) << list.dump();
    EXPECT_EQ((*sys)["version"], "V9");
    EXPECT_EQ((*sys)["sectors"], 3);
}

}  // namespace
}  // namespace kadexa::e2e
