// kadexa-cli info --map and install --dry-run --map against kadexa-sim cards: the runs cover
// every sector of the card once; a generation III card with scattered free space shows the
// planned compaction moves and the write; a generation V card keeps its table copies on top;
// a formatted generation VI card is its tables around one free chain.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "card_image_file.h"
#include "device_e2e.h"
#include "software_files.h"
#include "support/card_image_builder.h"

namespace kadexa::e2e {
namespace {

// The runs in order from 0, each starting where the one before ended, up to the card's size.
void expect_covers_once(const nlohmann::json& map) {
    std::uint64_t next = 0;
    for (const nlohmann::json& r : map["runs"]) {
        EXPECT_EQ(r["start"].get<std::uint64_t>(), next) << r.dump();
        EXPECT_GT(r["sectors"].get<std::uint64_t>(), 0u);
        next += r["sectors"].get<std::uint64_t>();
    }
    EXPECT_EQ(next, map["sectors"].get<std::uint64_t>());
}

nlohmann::json info_map(const std::string& link) {
    const CliResult r = run_cli({"info", "--map", "--json", "--port", link}, {}, 60000);
    EXPECT_EQ(r.rc, 0) << r.out << r.err;
    return nlohmann::json::parse(r.out, nullptr, false)["map"];
}

TEST(CliCardMapOnCards, ThirdGenerationDryRunShowsTheMovesAndTheWrite) {
    test::TempDir dir;
    const std::string image = dir.path() + "card.img";
    test::CardImageBuilder b(256);
    b.entry(test::fat_entry(2, "OBDII", 0, 2));
    for (std::uint32_t k = 1; k <= 7; ++k)
        b.entry(test::fat_entry(2, "E" + std::to_string(k), 32 * k, 1));
    ASSERT_TRUE(write_card_image(image, 3, b.build()).empty());
    SimCard card({"--gen", "3", "--type", "0x84", "--image", image});
    ASSERT_TRUE(card.ready()) << card.process().err();

    const nlohmann::json now = info_map(card.link());
    expect_covers_once(now);
    EXPECT_EQ(now["sectors"], 256);
    EXPECT_EQ(now["runs"][0], (nlohmann::json{{"start", 0},
                                              {"sectors", 1},
                                              {"slot", 1},
                                              {"kind", "system"},
                                              {"name", "OBDII V1.00"}}));
    EXPECT_EQ(now["runs"][1]["kind"], "catalogue");
    EXPECT_EQ(
        now["runs"][3],
        (nlohmann::json{
            {"start", 32}, {"sectors", 1}, {"slot", 2}, {"kind", "entry"}, {"name", "E1 V1.00"}}));

    write_file(dir.path() + "BIG.bin", software_image("BIG", 220, 0x20));
    ASSERT_EQ(run_cli({"bn", "encode", dir.path() + "BIG.bin", dir.path() + "BIG.bn"}).rc, 0);
    const CliResult plan = run_cli(
        {"install", "--dry-run", "--map", "--json", dir.path() + "BIG.bn", "--port", card.link()},
        {}, 60000);
    ASSERT_EQ(plan.rc, 0) << plan.out << plan.err;
    const nlohmann::json p = nlohmann::json::parse(plan.out);
    const nlohmann::json& map = p["map"];
    expect_covers_once(map);
    ASSERT_EQ(map["moves"].size(), 7u) << map.dump();
    EXPECT_EQ(map["moves"][0], (nlohmann::json{{"from", 32}, {"to", 2}, {"sectors", 1}}));
    EXPECT_EQ(
        map["runs"][2],
        (nlohmann::json{
            {"start", 2}, {"sectors", 1}, {"slot", 2}, {"kind", "moved"}, {"name", "E1 V1.00"}}));
    EXPECT_EQ(map["runs"][9]["start"], 9);
    EXPECT_EQ(map["runs"][9]["sectors"], 220);
    EXPECT_EQ(map["runs"][9]["kind"], "planned");
    EXPECT_EQ(p["items"][0]["start"], 9) << "the map and the plan agree";

    const CliResult text = run_cli(
        {"install", "--dry-run", "--map", dir.path() + "BIG.bn", "--port", card.link()}, {}, 60000);
    EXPECT_NE(text.out.find("       0 =%>>>>>>>++++"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("  +  planned: BIG"), std::string::npos) << text.out;
}

TEST(CliCardMapOnCards, FifthGenerationKeepsItsTableCopiesOnTop) {
    SimCard card({"--gen", "5", "--units", "200"});
    ASSERT_TRUE(card.ready()) << card.process().err();
    const nlohmann::json map = info_map(card.link());
    expect_covers_once(map);
    EXPECT_EQ(map["sectors"], 200);
    EXPECT_EQ(map["runs"].back(),
              (nlohmann::json{
                  {"start", 168}, {"sectors", 32}, {"kind", "table"}, {"name", "mapping table"}}));
}

TEST(CliCardMapOnCards, SixthGenerationIsItsTablesAroundTheFreeChain) {
    SimCard card({"--gen", "6", "--units", "2000"});
    ASSERT_TRUE(card.ready()) << card.process().err();
    const nlohmann::json map = info_map(card.link());
    expect_covers_once(map);
    EXPECT_EQ(map["sectors"], 2000);
    ASSERT_EQ(map["runs"].size(), 3u) << map.dump();
    EXPECT_EQ(map["runs"][0]["kind"], "catalogue");
    EXPECT_EQ(map["runs"][1]["kind"], "free");
    EXPECT_EQ(map["runs"][2]["kind"], "table");
}

}  // namespace
}  // namespace kadexa::e2e
