// kadexa-cli list and info against kadexa-sim cards whose catalogues sit in the simulator's
// image file: a generation III card and a mapped generation V card, entries in nested folders.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "device_e2e.h"
#include "sim/image_file.h"
#include "sim/sparse_store.h"
#include "support/card_image_builder.h"

namespace kadexa::e2e {
namespace {

using test::CardImageBuilder;
using test::fat_entry;

// The blocks written into a fresh image file of that generation, as the card would have
// stored them.
void write_image(const std::string& path, int generation, const test::CardBlocks& blocks) {
    // The store and the open image are local, so both are gone when this function returns and
    // before the caller starts a simulator on the same path.
    sim::SparseStore store;
    sim::ImageOpen open = sim::ImageFile::open(
        path, generation, store, [](sim::BlockKey) { return true; }, [](const std::string&) {});
    // ASSERT leaves only this helper, which is why it returns void. The calling test carries on
    // and has to notice a bad image through its own checks.
    ASSERT_NE(open.file, nullptr) << open.error;
    for (const auto& [sector, bytes] : blocks) open.file->write(sector, 0, bytes);
}

// The order of the members matters: image is initialised from dir, so dir comes first, and card
// comes last so that the simulator is destroyed before its folder.
struct ImageCard {
    test::TempDir dir;
    std::string image = dir.path() + "card.img";
    std::unique_ptr<SimCard> card;
};

// A generation III card of 1024 sectors: the system, a group of two entries sharing their
// data, entries two and three folders deep, a folder name in the system code page.
std::unique_ptr<ImageCard> gen3_card() {
    auto c = std::make_unique<ImageCard>();
    CardImageBuilder b(1024);
    // The entries take 2 + 3 + 4 + 1 = 10 sectors and leave 1014 of 1024 free. BMW-DATA has the
    // same start and length as BMW, so its three sectors count once. The tests below rely on these
    // sums and on the order of the entries, which sets their slots.
    b.entry(fat_entry(2, "SYSTEM", 0, 2))
        .entry(fat_entry(2, "BMW", 2, 3, "BMW\\E90", "V2.10", "R1", 0x11))
        .entry(fat_entry(2, "BMW-DATA", 2, 3, "BMW\\E90", "V2.10"))
        .entry(fat_entry(2, "VW", 5, 4, "VAG\\Golf\\Mk7", "V3.00"))
        .entry(fat_entry(2, "PSA", 9, 1, "Citro\xEBn\\C4", "V1.20"));
    write_image(c->image, 3, b.build());
    c->card =
        std::make_unique<SimCard>(std::vector<std::string>{"--gen", "3", "--image", c->image});
    return c;
}

// A generation V card of 7968 sectors whose table is at the lowest pair.
std::unique_ptr<ImageCard> gen5_card() {
    auto c = std::make_unique<ImageCard>();
    CardImageBuilder b(7968, true);
    // The entries take 4 + 3 + 2 = 9 sectors, which leaves 7959 of 7968. The gaps before sectors
    // 10 and 20 belong to no entry and count as free.
    b.entry(fat_entry(2, "SYSTEM", 0, 4))
        .entry(fat_entry(2, "BENZ", 10, 3, "Mercedes\\W204", "V5.01"))
        .entry(fat_entry(2, "TOYOTA", 20, 2, "Asia\\Toyota\\Corolla", "V1.00"));
    // Both table sectors lie above the 7968 sectors the card reports, so they appear neither in
    // the used nor in the free space.
    b.table_at(7992, 7993);
    write_image(c->image, 5, b.build());
    c->card =
        std::make_unique<SimCard>(std::vector<std::string>{"--gen", "5", "--image", c->image});
    return c;
}

TEST(CliList, AGenerationThreeCardListsItsSoftwareByFolder) {
    const auto c = gen3_card();
    ASSERT_TRUE(c->card->ready());
    const CliResult r = run_cli({"list", "--port", c->card->link()}, {}, 60000);
    ASSERT_EQ(r.rc, 0) << r.err;
    struct Row {
        const char* folder;
        const char* brand;
        const char* why;
    };
    constexpr Row kRows[] = {
        {"ROOT", "SYSTEM", "no description: directly under ROOT"},
        {"BMW\\E90", "BMW / BMW-DATA", "a group that shares its data is one row"},
        {"VAG\\Golf\\Mk7", "VW", "three levels"},
        {"Citroën\\C4", "PSA", "a folder name in the system code page, shown in UTF-8"},
    };
    // The row is cut from the folder name to the end of its line, so the brand must stand after
    // the folder in the same row and not just somewhere in the output.
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.why);
        const std::size_t at = r.out.find(row.folder);
        ASSERT_NE(at, std::string::npos) << r.out;
        const std::string line = r.out.substr(at, r.out.find('\n', at) - at);
        EXPECT_NE(line.find(row.brand), std::string::npos) << line;
    }
    // The version and its extension are separate fields of the entry and are shown joined by a
    // space.
    EXPECT_NE(r.out.find("V2.10 R1"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Used space: 10 sectors\nFree space: 1014 sectors\n"), std::string::npos)
        << r.out;
    // The faults of a damaged catalogue are reported on stderr with this word, so a sound card
    // must not produce it.
    EXPECT_EQ(r.err.find("catalogue"), std::string::npos) << r.err;
}

TEST(CliList, TheJsonHasTheShapeScriptsRelyOn) {
    const auto c = gen3_card();
    ASSERT_TRUE(c->card->ready());
    const CliResult r = run_cli({"list", "--json", "--port", c->card->link()}, {}, 60000);
    ASSERT_EQ(r.rc, 0) << r.err;
    // parse throws on anything that is not one JSON value, so a stray message on stdout fails the
    // test here.
    const nlohmann::json j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["generation"], "Kadexa III");
    EXPECT_EQ(j["sector_count"], 1024);
    // j is const, and indexing a const array past its end is undefined behaviour, so the size is
    // asserted before an element is taken.
    ASSERT_EQ(j["catalogue"].size(), 5u);
    const nlohmann::json& bmw = j["catalogue"][1];
    for (const char* key : {"slot", "kind", "attribute", "name", "version", "version_ext", "start",
                            "sectors", "description", "type_byte"})
        EXPECT_TRUE(bmw.contains(key)) << key;
    // Slots count from 1 while the array counts from 0: SYSTEM is slot 1 at index 0 and BMW is
    // slot 2 at index 1.
    EXPECT_EQ(bmw["slot"], 2);
    EXPECT_EQ(bmw["name"], "BMW");
    EXPECT_EQ(bmw["version_ext"], "R1");
    EXPECT_EQ(bmw["start"], 2);
    EXPECT_EQ(bmw["sectors"], 3);
    EXPECT_EQ(bmw["description"], "BMW\\E90");
    EXPECT_EQ(bmw["type_byte"], 0x11);
    EXPECT_EQ(j["catalogue"][4]["description"], "Citroën\\C4");

    // Five entries make four items, because BMW and BMW-DATA share their data and are merged into
    // one.
    ASSERT_EQ(j["items"].size(), 4u);
    const nlohmann::json& group = j["items"][1];
    EXPECT_EQ(group["name"], "BMW / BMW-DATA");
    EXPECT_EQ(group["version"], "V2.10 R1");
    // The shared sectors count once: 3 and not 6.
    EXPECT_EQ(group["space"], 3);
    // The description is split at its backslashes into one element for each folder. SYSTEM has no
    // description, so its path further down is an empty array and not a missing key.
    EXPECT_EQ(group["path"], nlohmann::json::array({"BMW", "E90"}));
    EXPECT_EQ(group["slots"], nlohmann::json::array({2, 3}));
    EXPECT_EQ(j["items"][0]["path"], nlohmann::json::array());
    EXPECT_EQ(j["items"][2]["path"], nlohmann::json::array({"VAG", "Golf", "Mk7"}));
    // The whole object is compared, so a key added to space would fail this check too.
    EXPECT_EQ(j["space"], nlohmann::json({{"used", 10}, {"free", 1014}}));
}

TEST(CliList, AMappedGenerationFiveCardListsThroughItsTable) {
    const auto c = gen5_card();
    ASSERT_TRUE(c->card->ready());
    const CliResult text = run_cli({"list", "--port", c->card->link()}, {}, 60000);
    ASSERT_EQ(text.rc, 0) << text.err;
    EXPECT_NE(text.out.find("Mercedes\\W204"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("Asia\\Toyota\\Corolla"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("Used space: 9 sectors\nFree space: 7959 sectors\n"), std::string::npos)
        << text.out;

    const CliResult json = run_cli({"list", "--json", "--port", c->card->link()}, {}, 60000);
    ASSERT_EQ(json.rc, 0) << json.err;
    const nlohmann::json j = nlohmann::json::parse(json.out);
    EXPECT_EQ(j["generation"], "Kadexa V");
    EXPECT_EQ(j["sector_count"], 7968);
    ASSERT_EQ(j["items"].size(), 3u);
    EXPECT_EQ(j["items"][2]["path"], nlohmann::json::array({"Asia", "Toyota", "Corolla"}));
    // An entry that shares no data still gives its slot as an array, here with one element, so
    // scripts can treat groups and single entries alike.
    EXPECT_EQ(j["items"][1]["slots"], nlohmann::json::array({2}));
}

TEST(CliInfo, SaysTheFactsTheFiguresAndTheTablePairInUse) {
    const auto c = gen5_card();
    ASSERT_TRUE(c->card->ready());
    const CliResult r = run_cli({"info", "--port", c->card->link()}, {}, 60000);
    ASSERT_EQ(r.rc, 0) << r.err;
    // The line break is part of each text, so a longer line that merely begins the same way does
    // not match. The capacity follows from the sector count: 7968 x 64 KB / 1024 = 498 MB.
    for (const char* line :
         {"Generation: Kadexa V\n", "Capacity: 498 MB (7968 sectors of 64 KB)\n", "Entries: 3\n",
          "Used space: 9 sectors\n", "Free space: 7959 sectors\n",
          "Mapping table: sectors 7992 and 7993\n"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;

    const CliResult json = run_cli({"info", "--json", "--port", c->card->link()}, {}, 60000);
    ASSERT_EQ(json.rc, 0) << json.err;
    const nlohmann::json j = nlohmann::json::parse(json.out);
    EXPECT_EQ(j["entries"], 3);
    EXPECT_EQ(j["mapping_table"]["sectors"], nlohmann::json::array({7992, 7993}));
    EXPECT_EQ(j["mapping_table"]["valid_copy"], true);

    // The generation III card is the counterpart without a mapping table: info must leave that
    // line out.
    const auto g3 = gen3_card();
    ASSERT_TRUE(g3->card->ready());
    const CliResult unmapped = run_cli({"info", "--port", g3->card->link()}, {}, 60000);
    ASSERT_EQ(unmapped.rc, 0) << unmapped.err;
    // info counts catalogue entries, so BMW and BMW-DATA are two here although list shows them as
    // one row.
    EXPECT_NE(unmapped.out.find("Entries: 5\n"), std::string::npos) << unmapped.out;
    EXPECT_EQ(unmapped.out.find("Mapping table"), std::string::npos) << unmapped.out;
}

// Damaged catalogues: each fault on stderr, the list as far as it goes, exit 0.
TEST(CliList, ABadCatalogueIsListedAsFarAsItGoesAndSaysWhy) {
    struct Case {
        std::vector<KDX_FatData> entries;
        int declared_count;
        const char* said;
        const char* listed;
        const char* why;
    };
    // HUGE would end at 1000 + 100 = 1100 on a card of 1024 sectors. A covers 4 to 7 and B covers
    // 6 to 9, so they share 6 and 7. The last case holds two real entries but declares 300. The
    // messages count entries from 1, so HUGE is entry 2.
    const Case cases[] = {
        {{fat_entry(2, "SYSTEM", 0, 2), fat_entry(2, "HUGE", 1000, 100, "Far\\Away")},
         -1,
         "FAT entry 2 runs past the card",
         "HUGE",
         "an entry past the card"},
        {{fat_entry(2, "SYSTEM", 0, 2), fat_entry(2, "A", 4, 4), fat_entry(2, "B", 6, 4)},
         -1,
         "FAT entry 3 overlaps entry 2",
         "B",
         "overlapping entries"},
        {{fat_entry(2, "SYSTEM", 0, 2), fat_entry(2, "KEPT", 2, 1)},
         300,
         "FAT holds more than 256 entries",
         "KEPT",
         "a count above 256"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        test::TempDir dir;
        const std::string image = dir.path() + "card.img";
        CardImageBuilder b(1024);
        // The entries go in as the table lists them, because the expected messages name them by
        // position.
        for (const KDX_FatData& e : c.entries) b.entry(e);
        b.shape({.declared_count = c.declared_count});
        write_image(image, 3, b.build());
        SimCard card({"--gen", "3", "--image", image});
        ASSERT_TRUE(card.ready());
        const CliResult r = run_cli({"list", "--port", card.link()}, {}, 60000);
        // A damaged catalogue is a warning and not a failure: the exit code stays 0 and the
        // entries can still be read from stdout.
        EXPECT_EQ(r.rc, 0) << r.err;
        EXPECT_NE(r.err.find(std::string("kadexa-cli: the card's catalogue: ") + c.said),
                  std::string::npos)
            << r.err;
        EXPECT_NE(r.out.find(c.listed), std::string::npos) << r.out;
    }
}

}  // namespace
}  // namespace kadexa::e2e
