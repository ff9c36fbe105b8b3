// kadexa-cli install, list, verify and remove against blank kadexa-sim cards of generations
// I, II, IV and V: the system software and three .bn files made by bn encode are programmed
// and read back equal to the files' images; one is removed and its space comes back. On a
// generation III card whose free space is scattered, the dry run shows the downward compaction
// and writes nothing, the install then carries every entry with its data; a plain image is
// programmed whole from sector 0; verify finds a byte changed on the line; a card gone part way
// through an install is said to be unknown.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "card_image_file.h"
#include "cli_catalogue_json.h"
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

// name.bn made by bn encode, and name.img, the image bn decode makes of it.
struct BnFile {
    std::string bn, img;
};

BnFile make_bn(const std::string& dir, const std::string& name, std::size_t sectors,
               std::uint8_t seed) {
    const BnFile f{dir + name + ".bn", dir + name + ".img"};
    write_file(dir + name + ".bin", software_image(name, sectors, seed));
    const CliResult encoded = run_cli({"bn", "encode", dir + name + ".bin", f.bn});
    EXPECT_EQ(encoded.rc, 0) << encoded.err;
    const CliResult decoded = run_cli({"bn", "decode", f.bn, f.img});
    EXPECT_EQ(decoded.rc, 0) << decoded.err;
    return f;
}

// Sectors start..start+count-1 of the card as read-sectors writes them.
std::vector<std::uint8_t> read_back(const std::string& link, const std::string& dir,
                                    std::uint32_t start, std::uint32_t count) {
    const std::string back = dir + "back-" + std::to_string(start) + ".bin";
    const CliResult r = run_cli({"read-sectors", std::to_string(start),
                                 std::to_string(start + count - 1), back, "--port", link},
                                {}, 60000);
    EXPECT_EQ(r.rc, 0) << r.err;
    return read_file(back);
}

constexpr Software kItems[] = {{"BMW", 2, 0x10}, {"FORD", 3, 0x40}, {"OPEL", 2, 0x80}};

class CliInstallOn : public ::testing::TestWithParam<Generation> {};

TEST_P(CliInstallOn, ABlankCardTakesThreeFilesAndGivesOneBack) {
    const Generation& g = GetParam();
    SimCard card({"--gen", std::to_string(g.sim)});
    ASSERT_TRUE(card.ready()) << card.process().err();
    const std::string dir = card.dir();
    // The system software's name: generation V calls it SYSTEM, the others OBDII.
    const std::string system = g.sim == 5 ? "SYSTEM" : "OBDII";
    std::vector<std::string> install{"install", "--yes", "--verify", "--port", card.link()};
    install.push_back(make_bn(dir, system, 2, 0x01).bn);
    std::vector<BnFile> files;
    for (const Software& s : kItems) {
        files.push_back(make_bn(dir, s.name, s.sectors, s.seed));
        install.push_back(files.back().bn);
    }
    // The plan first: every item placed, the card still blank afterwards.
    std::vector<std::string> dry = install;
    dry.erase(dry.begin() + 1, dry.begin() + 3);  // --yes --verify
    dry.insert(dry.begin() + 1, {"--dry-run", "--json"});
    const CliResult planned = run_cli(dry, {}, 60000);
    ASSERT_EQ(planned.rc, 0) << planned.out << planned.err;
    const nlohmann::json plan = nlohmann::json::parse(planned.out);
    EXPECT_TRUE(plan["all_placed"].get<bool>()) << plan.dump();
    EXPECT_TRUE(list_json(card.link())["catalogue"].empty()) << "the dry run wrote nothing";

    const CliResult installed = run_cli(install, {}, 240000);
    ASSERT_EQ(installed.rc, 0) << installed.out << installed.err;
    EXPECT_NE(installed.out.find("Read back: "), std::string::npos) << installed.out;
    EXPECT_NE(installed.err.find("%"), std::string::npos) << "a progress bar on stderr";

    const CliResult text = run_cli({"list", "--port", card.link()}, {}, 60000);
    ASSERT_EQ(text.rc, 0) << text.err;
    const nlohmann::json before = list_json(card.link());
    for (std::size_t i = 0; i < std::size(kItems); ++i) {
        const Software& s = kItems[i];
        SCOPED_TRACE(s.name);
        EXPECT_NE(text.out.find(s.name), std::string::npos) << text.out;
        const nlohmann::json* e = entry_named(before, s.name);
        ASSERT_NE(e, nullptr) << before.dump();
        ASSERT_EQ((*e)["sectors"], s.sectors);
        for (const nlohmann::json& p : plan["items"])
            if (p["name"] == s.name) {
                EXPECT_EQ(p["start"], (*e)["start"]) << "as planned";
            }
        // The whole image bn decode makes, its blank catalogue sector included.
        EXPECT_EQ(read_back(card.link(), dir, (*e)["start"], static_cast<std::uint32_t>(s.sectors)),
                  read_file(files[i].img));
    }

    std::vector<std::string> verify{"verify", "--port", card.link()};
    for (const BnFile& f : files) verify.push_back(f.bn);
    const CliResult verified = run_cli(verify, {}, 120000);
    EXPECT_EQ(verified.rc, 0) << verified.out << verified.err;
    EXPECT_NE(verified.out.find("equal to " + files[1].bn), std::string::npos) << verified.out;
    if (g.sim <= 2) {
        EXPECT_NE(verified.out.find("Card sums: every sector as read"), std::string::npos)
            << verified.out;
    }

    const CliResult removed =
        run_cli({"remove", "FORD", "--yes", "--port", card.link()}, {}, 120000);
    ASSERT_EQ(removed.rc, 0) << removed.out << removed.err;
    const nlohmann::json after = list_json(card.link());
    EXPECT_EQ(entry_named(after, "FORD"), nullptr) << after.dump();
    EXPECT_NE(entry_named(after, "OPEL"), nullptr) << after.dump();
    const std::uint32_t free_before = before["space"]["free"], free_after = after["space"]["free"];
    EXPECT_EQ(free_after, free_before + 3);
}

const Generation kBlankCards[] = {kGenerations[0], kGenerations[1], kGenerations[3],
                                  kGenerations[4]};

INSTANTIATE_TEST_SUITE_P(Generations, CliInstallOn, ::testing::ValuesIn(kBlankCards),
                         [](const auto& info) { return "Gen" + std::to_string(info.param.sim); });

// A generation III card: the system software at 0-1 and 32 one-sector entries at 32, 64, ...
// 992 and 1023, so that no gap and no tail holds 32 sectors though 990 are free.
struct ScatteredCard {
    test::TempDir dir;
    std::unique_ptr<SimCard> card;
    std::vector<std::uint32_t> starts;
};

std::unique_ptr<ScatteredCard> scattered_gen3_card() {
    auto c = std::make_unique<ScatteredCard>();
    const std::string image = c->dir.path() + "card.img";
    test::CardImageBuilder b(1024);
    b.entry(test::fat_entry(2, "OBDII", 0, 2));
    for (std::uint32_t k = 1; k <= 31; ++k) c->starts.push_back(32 * k);
    c->starts.push_back(1023);
    for (std::size_t i = 0; i < c->starts.size(); ++i)
        b.entry(test::fat_entry(2, "E" + std::to_string(i), c->starts[i], 1));
    if (!write_card_image(image, 3, b.build()).empty()) return c;
    c->card = std::make_unique<SimCard>(std::vector<std::string>{"--gen", "3", "--image", image});
    return c;
}

TEST(CliInstallCompaction, TheDryRunShowsTheMovesAndTheInstallMakesThem) {
    const auto c = scattered_gen3_card();
    ASSERT_TRUE(c->card && c->card->ready());
    const std::string link = c->card->link(), dir = c->dir.path();
    const BnFile big = make_bn(dir, "BIG", 32, 0x20);

    const CliResult plan =
        run_cli({"install", "--dry-run", "--json", big.bn, "--port", link}, {}, 60000);
    ASSERT_EQ(plan.rc, 0) << plan.out << plan.err;
    const nlohmann::json p = nlohmann::json::parse(plan.out);
    ASSERT_EQ(p["items"].size(), 1u) << p.dump();
    const nlohmann::json& item = p["items"][0];
    EXPECT_EQ(item["outcome"], "placed");
    EXPECT_EQ(item["start"], 34);
    ASSERT_EQ(item["moves_before"].size(), c->starts.size()) << item.dump();
    EXPECT_EQ(item["moves_before"][0], (nlohmann::json{{"from", 32}, {"to", 2}, {"sectors", 1}}));
    EXPECT_EQ(item["moves_before"][31],
              (nlohmann::json{{"from", 1023}, {"to", 33}, {"sectors", 1}}));
    const nlohmann::json untouched = list_json(link);
    ASSERT_NE(entry_named(untouched, "E0"), nullptr);
    EXPECT_EQ((*entry_named(untouched, "E0"))["start"], 32) << "the dry run wrote nothing";
    EXPECT_EQ(entry_named(untouched, "BIG"), nullptr);

    const CliResult installed =
        run_cli({"install", "--yes", "--verify", big.bn, "--port", link}, {}, 280000);
    ASSERT_EQ(installed.rc, 0) << installed.out << installed.err;
    const nlohmann::json after = list_json(link);
    for (std::size_t i = 0; i < c->starts.size(); ++i) {
        SCOPED_TRACE(i);
        const nlohmann::json* e = entry_named(after, "E" + std::to_string(i));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ((*e)["start"], 2 + i);
    }
    // Two of the carried entries keep their data in their new place.
    EXPECT_EQ(read_back(link, dir, 2, 1), test::CardImageBuilder::pattern(32));
    EXPECT_EQ(read_back(link, dir, 33, 1), test::CardImageBuilder::pattern(1023));
    const nlohmann::json* e = entry_named(after, "BIG");
    ASSERT_NE(e, nullptr) << after.dump();
    EXPECT_EQ((*e)["start"], 34);
    EXPECT_EQ(read_back(link, dir, 34, 32), read_file(big.img));
}

TEST(CliInstallPlain, ABinaryImageIsProgrammedWholeFromSectorZero) {
    SimCard card({"--gen", "3"});
    ASSERT_TRUE(card.ready()) << card.process().err();
    const std::string dir = card.dir();
    // Three sectors: the system software's first, the catalogue naming it, and data.
    std::vector<std::uint8_t> image(3 * kSectorSize, 0x3C);
    std::fill_n(image.begin() + 2 * static_cast<std::ptrdiff_t>(kSectorSize), kSectorSize, 0x7E);
    const KDX_FatData system = test::fat_entry(2, "OBDII", 0, 3);
    const auto fat = test::fat_sector(std::span(&system, 1));
    std::copy(fat.begin(), fat.end(), image.begin() + static_cast<std::ptrdiff_t>(kSectorSize));
    write_file(dir + "card.bin", image);

    const CliResult refused =
        run_cli({"install", dir + "card.bin", "--port", card.link()}, {}, 60000);
    EXPECT_EQ(refused.rc, 1) << "stdin is no terminal: nothing confirmed";
    const CliResult installed = run_cli(
        {"install", "--yes", "--verify", dir + "card.bin", "--port", card.link()}, {}, 120000);
    ASSERT_EQ(installed.rc, 0) << installed.out << installed.err;
    EXPECT_EQ(read_back(card.link(), dir, 0, 3), image);
    const nlohmann::json list = list_json(card.link());
    EXPECT_NE(entry_named(list, "OBDII"), nullptr) << list.dump();
}

// A generation III card holding a three-sector plain image, and that image as a file.
struct ImageCard {
    test::TempDir dir;
    std::string image, file;
    std::vector<std::uint8_t> bytes;
};

std::unique_ptr<ImageCard> plain_image_card() {
    auto c = std::make_unique<ImageCard>();
    c->image = c->dir.path() + "card.img";
    c->file = c->dir.path() + "card.bin";
    const KDX_FatData system = test::fat_entry(2, "OBDII", 0, 3);
    const auto fat = test::fat_sector(std::span(&system, 1));
    c->bytes.assign(3 * kSectorSize, 0x3C);
    std::copy(fat.begin(), fat.end(), c->bytes.begin() + static_cast<std::ptrdiff_t>(kSectorSize));
    write_file(c->file, c->bytes);
    sim::SparseStore store;
    sim::ImageOpen open = sim::ImageFile::open(
        c->image, 3, store, [](sim::BlockKey) { return true; }, [](const std::string&) {});
    if (open.file == nullptr) return c;
    for (std::uint32_t s = 0; s < 3; ++s)
        open.file->write(s, 0,
                         std::span(c->bytes).subspan(std::size_t{s} * kSectorSize, kSectorSize));
    return c;
}

TEST(CliVerify, AByteChangedOnTheLineIsFoundOnlyByTheReadBack) {
    const auto c = plain_image_card();
    {
        SimCard card({"--gen", "3", "--image", c->image});
        ASSERT_TRUE(card.ready()) << card.process().err();
        const CliResult r =
            run_cli({"verify", "--json", c->file, "--port", card.link()}, {}, 60000);
        ASSERT_EQ(r.rc, 0) << r.out << r.err;
        const nlohmann::json j = nlohmann::json::parse(r.out);
        EXPECT_TRUE(j["ok"].get<bool>());
        EXPECT_EQ(j["sectors_read"], 3);
        ASSERT_EQ(j["places"].size(), 1u) << j.dump();
        EXPECT_EQ(j["places"][0]["compared_with"], c->file);
        EXPECT_TRUE(j["places"][0]["equal"].get<bool>());
        EXPECT_TRUE(j["card_sums_agree"].is_null()) << "generation III keeps no sums";
    }
    // One byte of a pull after the catalogue's two reads is flipped on its way to the host.
    SimCard card({"--gen", "3", "--image", c->image, "--corrupt-block", "40"});
    ASSERT_TRUE(card.ready()) << card.process().err();
    const CliResult r = run_cli({"verify", "--json", c->file, "--port", card.link()}, {}, 60000);
    EXPECT_EQ(r.rc, 1) << r.out << r.err;
    const nlohmann::json j = nlohmann::json::parse(r.out);
    EXPECT_FALSE(j["ok"].get<bool>());
    ASSERT_EQ(j["places"].size(), 1u) << j.dump();
    EXPECT_FALSE(j["places"][0]["equal"].get<bool>());
    EXPECT_TRUE(j["places"][0].contains("first_bad")) << j.dump();
}

TEST(CliInstallFault, ACardGonePartWayIsSaidToBeUnknownNotShownAsInstalled) {
    // The card takes nothing more after its 128th unit: past the journal's reads of the table
    // pair, the first data sector is in. The data folder is the test's own, so that the
    // recovery record the cut leaves refuses no other test's card.
    SimCard card({"--gen", "4", "--unplug-after", "128"});
    ASSERT_TRUE(card.ready()) << card.process().err();
    const std::string dir = card.dir();
    test::TempDir home;
    const CliResult r = run_cli({"install", "--yes", make_bn(dir, "OBDII", 2, 0x01).bn,
                                 make_bn(dir, "BMW", 2, 0x10).bn, "--port", card.link()},
                                {"KADEXA_HOME=" + home.path()}, 120000);
    EXPECT_EQ(r.rc, 1) << r.out << r.err;
    EXPECT_NE(r.err.find("sectors were written before the fault"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("could not be read again"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("BMW"), std::string::npos) << "no catalogue shown as if installed";
}

TEST(CliInstallPlain, UsageMistakesAreRefusedBeforeTheCard) {
    struct Case {
        std::vector<std::string> args;
        const char* why;
    };
    const Case kCases[] = {
        {{"install", "a.hx", "b.bn"}, "a plain image goes alone"},
        {{"install", "a.bin", "--dry-run"}, "a plain image has no plan"},
        {{"install", "a.bn", "--json"}, "--json is for the dry run"},
        {{"install", "a.bn", "--dry-run", "--verify"}, "a dry run writes nothing to read"},
        {{"install", "a.txt"}, "not a software file"},
    };
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.why);
        const CliResult r = run_cli_on_no_card(k.args);
        EXPECT_EQ(r.rc, 2) << r.err;
    }
}

}  // namespace
}  // namespace kadexa::e2e
