// kadexa-cli install onto a generation V kadexa-sim card that unplugs after its k-th command
// or packet: a new simulator on the same image file (the replug) lists a catalogue whose
// entries all read back as installed, unless the cut fell while the table was written.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "card_image_file.h"
#include "core/files/sector.h"
#include "device_e2e.h"
#include "sim/image_file.h"
#include "sim/sparse_store.h"
#include "software_files.h"
#include "support/bn_builder.h"
#include "support/card_image_builder.h"

namespace kadexa::e2e {
namespace {

using files::kSectorSize;

constexpr std::uint16_t kTableA = 7998, kTableB = 7999;

// The card's flash as its image file holds it now.
std::map<sim::BlockKey, std::vector<std::uint8_t>> image_blocks(
    const std::string& image, std::initializer_list<sim::BlockKey> keys) {
    sim::SparseStore store;
    sim::ImageOpen open = sim::ImageFile::open(
        image, 5, store, [](sim::BlockKey) { return true; }, [](const std::string&) {});
    std::map<sim::BlockKey, std::vector<std::uint8_t>> out;
    for (const sim::BlockKey k : keys) out[k] = store.read_block(k);
    return out;
}

// The system software and FORD (logical 2..4) on a fresh generation V image.
std::string old_card(const test::TempDir& dir) {
    const std::string image = dir.path() + "card.img";
    test::CardImageBuilder b(7968, true);
    b.entry(test::fat_entry(2, "SYSTEM", 0, 2)).entry(test::fat_entry(2, "FORD", 2, 3));
    b.table_at(kTableA, kTableB);
    return write_card_image(image, 5, b.build()).empty() ? image : std::string();
}

// FIAT: two sectors of 0x31 and 0x32, its catalogue record in the second.
std::vector<std::uint8_t> fiat_image() {
    std::vector<std::uint8_t> image(2 * kSectorSize, 0x31);
    std::fill(image.begin() + static_cast<std::ptrdiff_t>(kSectorSize), image.end(), 0x32);
    const KDX_FatData entry = test::fat_entry(2, "FIAT", 0, 2);
    const auto block = test::catalogue_block(std::span(&entry, 1));
    std::copy(block.begin(), block.end(), image.begin() + kSectorSize);
    return image;
}

std::vector<std::uint8_t> read_back(const SimCard& card, const test::TempDir& dir,
                                    std::uint32_t start, std::uint32_t count) {
    const std::string back = dir.path() + "back.bin";
    const CliResult r = run_cli({"read-sectors", std::to_string(start),
                                 std::to_string(start + count - 1), back, "--port", card.link()},
                                {}, 60000);
    EXPECT_EQ(r.rc, 0) << r.err;
    return read_file(back);
}

TEST(CliInstallUnplug, AReplugAfterACutListsOnlyIntactEntries) {
    struct Case {
        int unplug_after;
        const char* why;
    };
    // Detection and the catalogue read take the first 116 units, the journal's proven reads of
    // the table pair 68 more; then FIAT's data sector, the FAT sector and the table pair, 17
    // units each sector.
    constexpr Case kCases[] = {
        {193, "while FIAT's data go to a free sector"},
        {210, "while the FAT sector goes to a sector of its own, the old one kept"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        test::TempDir dir, home;
        // A data folder of its own: a recovery record the cut leaves refuses no other test.
        const std::vector<std::string> env = {"KADEXA_HOME=" + home.path()};
        const std::string image = old_card(dir);
        ASSERT_FALSE(image.empty());
        const auto table_before = image_blocks(image, {kTableA, kTableB});
        const std::string bin = dir.path() + "FIAT.bin", bn = dir.path() + "FIAT.bn";
        write_file(bin, fiat_image());
        ASSERT_EQ(run_cli({"bn", "encode", bin, bn}).rc, 0);
        {
            SimCard card(
                {"--gen", "5", "--image", image, "--unplug-after", std::to_string(c.unplug_after)});
            ASSERT_TRUE(card.ready());
            const CliResult cut =
                run_cli({"install", "--port", card.link(), "--yes", bn}, env, 120000);
            EXPECT_NE(cut.rc, 0) << "the card went away: " << cut.out;
        }
        EXPECT_EQ(image_blocks(image, {kTableA, kTableB}), table_before)
            << "the cut came before the table";

        SimCard replugged({"--gen", "5", "--image", image});
        ASSERT_TRUE(replugged.ready());
        const CliResult listed =
            run_cli({"list", "--json", "--port", replugged.link()}, env, 60000);
        ASSERT_EQ(listed.rc, 0) << listed.err;
        const nlohmann::json list = nlohmann::json::parse(listed.out);
        std::set<std::string> names;
        for (const nlohmann::json& e : list["catalogue"]) {
            const std::string name = e["name"];
            names.insert(name);
            const std::uint32_t start = e["start"], sectors = e["sectors"];
            const std::vector<std::uint8_t> got = read_back(replugged, dir, start, sectors);
            ASSERT_EQ(got.size(), sectors * kSectorSize) << name;
            for (std::uint32_t k = 0; k < sectors; ++k) {
                if (name == "SYSTEM" && k == 1) continue;  // the FAT sector
                std::vector<std::uint8_t> want;
                if (name == "FIAT")
                    want.assign(kSectorSize, k == 0 ? 0x31 : 0x32);
                else
                    want = test::CardImageBuilder::pattern((name == "FORD" ? 2 : 0) + k);
                if (name == "FIAT" && k == 1) continue;  // its catalogue record, not card data
                EXPECT_TRUE(std::equal(want.begin(), want.end(),
                                       got.begin() + static_cast<std::ptrdiff_t>(k * kSectorSize)))
                    << name << " sector " << k;
            }
        }
        EXPECT_TRUE(names.count("SYSTEM") && names.count("FORD")) << list.dump();
    }
}

}  // namespace
}  // namespace kadexa::e2e
