// The card map of info --map as text: a band shows its most telling run, entries get letters
// named in the legend, the moves are listed; and as JSON runs.
#include "cli/cli_card_map.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "cli/cli_output.h"

namespace kadexa::cli {
namespace {

using catalogue::MapKind;
using catalogue::MapRun;

// A slot of 0 leaves the field of the run unset, which the JSON test relies on when it expects no
// slot key.
MapRun run(std::uint32_t start, std::uint32_t sectors, MapKind kind, std::uint32_t slot = 0,
           std::string name = {}) {
    MapRun r;
    r.start = start;
    r.sectors = sectors;
    r.kind = kind;
    if (slot) r.slot = slot;
    r.name = std::move(name);
    return r;
}

std::string printed(const catalogue::CardMap& map) {
    char* data = nullptr;
    std::size_t size = 0;
    std::FILE* file = open_memstream(&data, &size);
    {
        // The redirection lives in its own block so that it has ended before the stream it points
        // to is closed.
        const OutputTo to(file, file);
        print_card_map(map);
    }
    // Closing flushes the stream and brings data and size up to date; read earlier, they could be
    // stale. The buffer outlives the stream and has to be freed by the caller.
    std::fclose(file);
    std::string text(data, size);
    std::free(data);
    return text;
}

// The runs cover the card without a hole, 17 + 1007 = 1024. The system appears as two runs because
// the catalogue sector lies between them.
catalogue::CardMap big_card() {
    catalogue::CardMap m;
    m.sectors = 1024;  // four sectors a band
    m.runs = {run(0, 1, MapKind::System, 1, "OBDII V1.00"), run(1, 1, MapKind::Catalogue, 0, "FAT"),
              run(2, 6, MapKind::System, 1, "OBDII V1.00"), run(8, 8, MapKind::Entry, 2, "AUDI"),
              run(16, 1, MapKind::Planned, 3, "BMW"),       run(17, 1007, MapKind::Free)};
    m.moves = {{40, 8, 8}};
    return m;
}

TEST(CliCardMap, BandsShowTheirMostTellingRunAndTheLegendNamesThem) {
    const std::string text = printed(big_card());
    EXPECT_NE(text.find("Card map: 1024 sectors, one character for 4 sectors\n"),
              std::string::npos);
    // The first band, 0-3, holds system and catalogue sectors and shows the catalogue. The entry
    // at 8-15 fills two bands, and in 16-19 one planned sector outweighs three free ones.
    EXPECT_NE(text.find("       0 %=AA+..."), std::string::npos) << text;
    // 1024 sectors make 256 characters, and a line starting at 768 leaves 64 of them for the last
    // line.
    EXPECT_NE(text.find("     768 ....."), std::string::npos) << "the last line starts at 768";
    // Both system runs are gathered into one legend line, with a single sector written without a
    // range.
    EXPECT_NE(text.find("  =  system: OBDII V1.00 (slot 1), sectors 0, 2-7\n"), std::string::npos);
    EXPECT_NE(text.find("  %  catalogue: FAT, sector 1\n"), std::string::npos);
    EXPECT_NE(text.find("  A  entry: AUDI (slot 2), sectors 8-15\n"), std::string::npos);
    EXPECT_NE(text.find("  +  planned: BMW (slot 3), sector 16\n"), std::string::npos);
    EXPECT_NE(text.find("  compaction moves sectors 40-47 to sectors 8-15\n"), std::string::npos);
}

TEST(CliCardMap, JsonRunsCarryTheirOwner) {
    const nlohmann::ordered_json j = card_map_json(big_card());
    EXPECT_EQ(j["sectors"], 1024);
    ASSERT_EQ(j["runs"].size(), 6u);
    // The text is compared as a whole, so the order of the keys counts too; ordered_json keeps
    // them as they were inserted.
    EXPECT_EQ(j["runs"][3].dump(),
              R"({"start":8,"sectors":8,"slot":2,"kind":"entry","name":"AUDI"})");
    EXPECT_FALSE(j["runs"][5].contains("slot"));
    EXPECT_EQ(j["moves"][0].dump(), R"({"from":40,"to":8,"sectors":8})");
}

TEST(CliCardMap, NoCatalogueSaysSo) {
    // A default map has no sectors, so the message must come before any band size is worked out.
    EXPECT_EQ(printed({}), "Card map: no catalogue to map\n");
}

}  // namespace
}  // namespace kadexa::cli
