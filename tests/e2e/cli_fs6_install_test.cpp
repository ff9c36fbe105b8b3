// kadexa-cli install --dry-run and --verify on a kadexa-sim generation VI card: the plan names
// the units each file would take and writes nothing; the read-back checks every unit written.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli_catalogue_json.h"
#include "device_e2e.h"
#include "software_files.h"

namespace kadexa::e2e {
namespace {

// Runs one install twice on a single formatted card, first as a plan and then for real. Two images
// of 3 and 2 sectors are encoded to BN files, and both runs get the same list of them. The plan's
// JSON is checked for overlapping units and for its totals, and the card's listing must still lack
// BMW before the real install starts, since afterwards that check would mean nothing.
TEST(CliFs6Install, TheDryRunNamesEachFilesUnitsAndTheVerifyReadsEveryUnitBack) {
    test::TempDir dir;
    SimCard card({"--gen", "6", "--image", dir.path() + "card.img"});
    ASSERT_TRUE(card.ready());
    ASSERT_EQ(run_cli({"format", "--yes", "--port", card.link()}, {}, 120000).rc, 0);
    std::vector<std::string> files;
    for (const auto& [name, sectors, seed] :
         {std::tuple{"BMW", 3, 0x10}, std::tuple{"FORD", 2, 0x40}}) {
        const std::string bin = dir.path() + name + ".bin", bn = dir.path() + name + ".bn";
        write_file(bin, software_image(name, static_cast<std::size_t>(sectors),
                                       static_cast<std::uint8_t>(seed)));
        ASSERT_EQ(run_cli({"bn", "encode", bin, bn}).rc, 0);
        files.push_back(bn);
    }
    std::vector<std::string> plan{"install", "--dry-run", "--json", "--port", card.link()};
    plan.insert(plan.end(), files.begin(), files.end());
    const CliResult planned = run_cli(plan, {}, 120000);
    ASSERT_EQ(planned.rc, 0) << planned.err << planned.out;
    // With exceptions turned off, bad JSON gives a discarded value, so the next check can fail
    // with the raw output as its message.
    const nlohmann::json j = nlohmann::json::parse(planned.out, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << planned.out;
    EXPECT_TRUE(j["dry_run"]);
    EXPECT_TRUE(j["all_placed"]);
    ASSERT_EQ(j["items"].size(), 2u) << j.dump();
    // Shared by both items, so a unit planned for BMW and again for FORD is caught as well as a
    // repeat within one file.
    std::set<std::uint32_t> taken;
    for (const nlohmann::json& item : j["items"]) {
        SCOPED_TRACE(item.dump());
        EXPECT_EQ(item["outcome"], "placed");
        std::uint32_t count = 0;
        // Both ends of a run count: first 10 and last 12 would be 3 units.
        for (const nlohmann::json& run : item["units"])
            for (std::uint32_t u = run["first"]; u <= run["last"].get<std::uint32_t>(); ++u) {
                EXPECT_TRUE(taken.insert(u).second) << "unit " << u << " planned twice";
                ++count;
            }
        EXPECT_EQ(count, item["units_needed"]);
    }
    // The 5 is BMW's 3 units plus FORD's 2.
    EXPECT_EQ(j["free_units_after"].get<std::uint32_t>() + 5, j["free_units"]);
    const nlohmann::json still = list_json(card.link());
    EXPECT_EQ(entry_named(still, "BMW"), nullptr) << "the dry run wrote nothing";

    std::vector<std::string> install{"install", "--yes", "--verify", "--port", card.link()};
    install.insert(install.end(), files.begin(), files.end());
    const CliResult installed = run_cli(install, {}, 120000);
    ASSERT_EQ(installed.rc, 0) << installed.err << installed.out;
    EXPECT_NE(installed.out.find("Installed: BMW"), std::string::npos) << installed.out;
    EXPECT_NE(installed.out.find("Read back: "), std::string::npos) << installed.out;
    const nlohmann::json after = list_json(card.link());
    const nlohmann::json* bmw = entry_named(after, "BMW");
    ASSERT_NE(bmw, nullptr) << after.dump();
}

}  // namespace
}  // namespace kadexa::e2e
