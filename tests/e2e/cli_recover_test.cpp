// kadexa-cli recover after an install onto a generation V kadexa-sim card that unplugged while
// its mapping table was written: info says a record is open, another install is refused,
// recover --yes --json puts the card right and the replugged card lists every old entry whole.
#include <gtest/gtest.h>

#include <filesystem>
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

std::vector<std::uint8_t> table_block(const std::string& image, sim::BlockKey key) {
    sim::SparseStore store;
    sim::ImageOpen open = sim::ImageFile::open(
        image, 5, store, [](sim::BlockKey) { return true; }, [](const std::string&) {});
    return store.read_block(key);
}

std::string old_card(const std::string& image) {
    test::CardImageBuilder b(7968, true);
    b.entry(test::fat_entry(2, "SYSTEM", 0, 2)).entry(test::fat_entry(2, "FORD", 2, 3));
    b.table_at(kTableA, kTableB);
    return write_card_image(image, 5, b.build()).empty() ? image : std::string();
}

std::string fiat_bn(const test::TempDir& dir) {
    std::vector<std::uint8_t> image(2 * kSectorSize, 0x31);
    const KDX_FatData entry = test::fat_entry(2, "FIAT", 0, 2);
    const auto block = test::catalogue_block(std::span(&entry, 1));
    std::copy(block.begin(), block.end(), image.begin() + kSectorSize);
    const std::string bin = dir.path() + "FIAT.bin", bn = dir.path() + "FIAT.bn";
    write_file(bin, image);
    return run_cli({"bn", "encode", bin, bn}).rc == 0 ? bn : std::string();
}

TEST(CliRecover, ACutInTheTableWriteIsRefusedUntilRecoveredThenListsWhole) {
    test::TempDir dir, home;
    const std::vector<std::string> env = {"KADEXA_HOME=" + home.path()};
    const std::string bn = fiat_bn(dir);
    ASSERT_FALSE(bn.empty());
    // The cut that falls inside the table's first sector: the first point, walking through
    // the end of the job (detection, the journal's table reads, FIAT, the FAT sector take
    // about 240 units), where that sector changed and the second did not.
    std::string image;
    for (int k = 226; k < 400 && image.empty(); k += 6) {
        const std::string candidate = old_card(dir.path() + "card" + std::to_string(k) + ".img");
        ASSERT_FALSE(candidate.empty());
        const auto a = table_block(candidate, kTableA), b = table_block(candidate, kTableB);
        std::filesystem::remove_all(home.path() + "journal");
        {
            SimCard card({"--gen", "5", "--image", candidate, "--unplug-after", std::to_string(k)});
            ASSERT_TRUE(card.ready());
            run_cli({"install", "--port", card.link(), "--yes", bn}, env, 120000);
        }
        if (table_block(candidate, kTableA) != a && table_block(candidate, kTableB) == b)
            image = candidate;
    }
    ASSERT_FALSE(image.empty()) << "no cut fell inside the table's write";

    SimCard card({"--gen", "5", "--image", image});
    ASSERT_TRUE(card.ready());
    const CliResult info = run_cli({"info", "--port", card.link()}, env, 60000);
    EXPECT_NE(info.out.find("Recovery: recovery record open: the last install on this card"),
              std::string::npos)
        << info.out << info.err;
    const CliResult refused = run_cli({"install", "--port", card.link(), "--yes", bn}, env, 60000);
    EXPECT_EQ(refused.rc, 1);
    EXPECT_NE(refused.err.find("unfinished recovery record"), std::string::npos) << refused.err;

    const CliResult recovered =
        run_cli({"recover", "--yes", "--json", "--port", card.link()}, env, 120000);
    ASSERT_EQ(recovered.rc, 0) << recovered.out << recovered.err;
    const nlohmann::json r = nlohmann::json::parse(recovered.out);
    EXPECT_EQ(r["outcome"], "recovered");
    EXPECT_EQ(r["job"], "install") << recovered.out;

    const CliResult listed = run_cli({"list", "--json", "--port", card.link()}, env, 60000);
    ASSERT_EQ(listed.rc, 0) << listed.err;
    std::set<std::string> names;
    const nlohmann::json list = nlohmann::json::parse(listed.out);
    for (const nlohmann::json& e : list["catalogue"]) names.insert(e["name"].get<std::string>());
    EXPECT_TRUE(names.count("SYSTEM") && names.count("FORD")) << listed.out;
    const CliResult again = run_cli({"recover", "--yes", "--port", card.link()}, env, 60000);
    EXPECT_EQ(again.rc, 0);
    EXPECT_NE(again.out.find("No recovery record"), std::string::npos) << again.out;
}

}  // namespace
}  // namespace kadexa::e2e
