// kadexa-cli station against four kadexa-sim cards (III, IV, V and VI): one install programs
// every card at once, a verify reads those of III to V back, the table and the JSON name each
// card, and a card that is pulled part way fails with its fault while the others finish.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "card_image_file.h"
#include "core/files/sector.h"
#include "device_e2e.h"
#include "software_files.h"
#include "support/bn_builder.h"
#include "support/card_image_builder.h"

namespace kadexa::e2e {
namespace {

struct StationCard {
    int generation;
    const char* name;
    const char* serial;
    std::uint32_t sectors;    // logical sectors of the catalogue
    std::uint16_t table = 0;  // mapped cards: the first sector of the table pair
    const char* system;
};
constexpr StationCard kCards[] = {
    {3, "Kadexa III", "00 00 00 31", 1024, 0, "OBDII"},
    {4, "Kadexa IV", "00 00 00 41", 14999, 15000, "OBDII"},
    {5, "Kadexa V", "00 00 00 51", 7968, 7998, "SYSTEM"},
    {6, "Kadexa VI", "00 00 00 61", 0, 0, nullptr},  // formatted once it runs
};
// Verify reads generations I to V.
constexpr std::size_t kVerifiable = 3;

// A card holding its system software in sectors 0 and 1 (and on mapped cards its table); a
// generation VI card starts blank.
std::unique_ptr<SimCard> station_card(const test::TempDir& dir, const StationCard& c,
                                      std::vector<std::string> extra = {}) {
    const std::string image = dir.path() + "card" + std::string(c.serial).substr(9) + ".img";
    if (c.system != nullptr) {
        test::CardImageBuilder b(c.sectors, c.table != 0);
        b.entry(test::fat_entry(2, c.system, 0, 2));
        if (c.table != 0) b.table_at(c.table, static_cast<std::uint16_t>(c.table + 1));
        if (!write_card_image(image, c.generation, b.build()).empty()) return nullptr;
    }
    std::vector<std::string> args{
        "--gen", std::to_string(c.generation), "--serial", c.serial, "--image", image};
    args.insert(args.end(), extra.begin(), extra.end());
    return std::make_unique<SimCard>(args);
}

// A .bn file of name: sectors of data from seed, its catalogue record in sector 1.
std::string software_file(const test::TempDir& dir, const char* name, std::size_t sectors,
                          std::uint8_t seed) {
    const std::string bin = dir.path() + name + ".bin", bn = dir.path() + name + ".bn";
    write_file(bin, software_image(name, sectors, seed));
    const CliResult encoded = run_cli({"bn", "encode", bin, bn});
    EXPECT_EQ(encoded.rc, 0) << encoded.err;
    return bn;
}

struct Station {
    test::TempDir dir;
    std::vector<std::unique_ptr<SimCard>> cards;
    std::string ports;  // A:B:C:D
};

// The four cards, the one at index pulled (if any) started with extra.
std::unique_ptr<Station> four_cards(int pulled = -1, std::vector<std::string> extra = {}) {
    auto s = std::make_unique<Station>();
    for (int i = 0; i < 4; ++i) {
        s->cards.push_back(
            station_card(s->dir, kCards[i], i == pulled ? extra : std::vector<std::string>{}));
        if (!s->cards.back() || !s->cards.back()->ready()) return nullptr;
        if (kCards[i].system == nullptr &&
            run_cli({"format", "--yes", "--port", s->cards.back()->link()}, {}, 120000).rc != 0)
            return nullptr;
        s->ports += (i ? ":" : "") + s->cards.back()->link();
    }
    return s;
}

const nlohmann::json* port_row(const nlohmann::json& j, const std::string& port) {
    for (const nlohmann::json& row : j["ports"])
        if (row["port"] == port) return &row;
    return nullptr;
}

bool lists(const nlohmann::json& list, const std::string& name) {
    for (const nlohmann::json& e : list["catalogue"])
        if (e["name"] == name) return true;
    return false;
}

TEST(CliStation, OneInstallProgramsFourCardsAndEachListsTheSoftware) {
    const auto s = four_cards();
    ASSERT_TRUE(s);
    const std::string a = software_file(s->dir, "BMW", 3, 0x10);
    const std::string b = software_file(s->dir, "FORD", 2, 0x40);
    const CliResult installed =
        run_cli({"station", "--ports", s->ports, "install", a, b, "--yes"}, {}, 180000);
    ASSERT_EQ(installed.rc, 0) << installed.err << installed.out;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(kCards[i].serial);
        const std::string& port = s->cards[static_cast<std::size_t>(i)]->link();
        // One row per port in the table: port, generation, serial, ok, no fault.
        const std::string row_start = port + "  ";
        const std::size_t at = installed.out.find("\n" + row_start);
        ASSERT_NE(at, std::string::npos) << installed.out;
        const std::string row =
            installed.out.substr(at + 1, installed.out.find('\n', at + 1) - at - 1);
        EXPECT_NE(row.find(kCards[i].name), std::string::npos) << row;
        EXPECT_NE(row.find(kCards[i].serial), std::string::npos) << row;
        EXPECT_NE(row.find("  ok  "), std::string::npos) << row;
        EXPECT_NE(installed.out.find("== " + port + " ==\nInstalled: BMW\nInstalled: FORD\n"),
                  std::string::npos)
            << installed.out;
    }

    // Every card of III to V reads back what its catalogue lists and holds both files' software.
    std::string verifiable;
    for (std::size_t i = 0; i < kVerifiable; ++i)
        verifiable += (i ? ":" : "") + s->cards[i]->link();
    const CliResult verified =
        run_cli({"station", "--json", "--ports", verifiable, "verify", a, b, "--json"}, {}, 180000);
    ASSERT_EQ(verified.rc, 0) << verified.err << verified.out;
    const nlohmann::json verify_json = nlohmann::json::parse(verified.out);
    for (const nlohmann::json& row : verify_json["ports"]) {
        EXPECT_EQ(row["result"], "ok") << row.dump();
        EXPECT_EQ(row["output"]["ok"], true) << row.dump();
    }

    const CliResult listed =
        run_cli({"station", "--json", "--ports", s->ports, "list", "--json"}, {}, 120000);
    ASSERT_EQ(listed.rc, 0) << listed.err;
    const nlohmann::json j = nlohmann::json::parse(listed.out);
    EXPECT_EQ(j["command"], "list");
    ASSERT_EQ(j["ports"].size(), 4u);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(kCards[i].serial);
        const nlohmann::json* row = port_row(j, s->cards[static_cast<std::size_t>(i)]->link());
        ASSERT_NE(row, nullptr) << j.dump();
        EXPECT_EQ((*row)["generation"], kCards[i].name);
        EXPECT_EQ((*row)["serial"], kCards[i].serial);
        EXPECT_EQ((*row)["result"], "ok");
        EXPECT_EQ((*row)["fault"], "");
        EXPECT_TRUE((*row)["time_ms"].is_number());
        EXPECT_TRUE(lists((*row)["output"], "BMW")) << (*row)["output"].dump();
        EXPECT_TRUE(lists((*row)["output"], "FORD")) << (*row)["output"].dump();
    }
}

TEST(CliStation, ACardPulledPartWayFailsWithItsFaultAndTheOthersFinish) {
    // The fourth card vanishes among the data packets of the install.
    const auto s = four_cards(1, {"--unplug-after", "60"});
    ASSERT_TRUE(s);
    const std::string a = software_file(s->dir, "OPEL", 4, 0x80);
    // A data folder of its own: a recovery record the cut leaves refuses no other test.
    test::TempDir home;
    const CliResult r = run_cli({"station", "--json", "--ports", s->ports, "install", a, "--yes"},
                                {"KADEXA_HOME=" + home.path()}, 180000);
    EXPECT_EQ(r.rc, 1) << r.err;
    const nlohmann::json j = nlohmann::json::parse(r.out);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(kCards[i].serial);
        const nlohmann::json* row = port_row(j, s->cards[static_cast<std::size_t>(i)]->link());
        ASSERT_NE(row, nullptr) << j.dump();
        EXPECT_EQ((*row)["serial"], kCards[i].serial);
        if (i == 1) {
            EXPECT_EQ((*row)["result"], "failed");
            EXPECT_FALSE((*row)["fault"].get<std::string>().empty()) << row->dump();
        } else {
            EXPECT_EQ((*row)["result"], "ok") << row->dump();
            EXPECT_EQ((*row)["fault"], "");
        }
    }
}

TEST(CliStation, CtrlCStopsEveryPortAtItsNextSafePoint) {
    const auto s = four_cards();
    ASSERT_TRUE(s);
    const std::string a = software_file(s->dir, "VOLVO", 8, 0x20);
    Child station(kCli, {"station", "--json", "--ports", s->ports, "install", a, "--yes"});
    // Programming is under way on some port.
    ASSERT_TRUE(station.wait_for_err(": 25%", 120000)) << station.err();
    station.send(SIGINT);
    EXPECT_EQ(station.wait(120000), 130) << station.err();
    const nlohmann::json j = nlohmann::json::parse(station.out());
    ASSERT_EQ(j["ports"].size(), 4u) << j.dump();
    // A port stops at its next safe point; one whose install was under way runs to the end
    // of it, and an install that completed is a success.
    for (const nlohmann::json& row : j["ports"]) {
        if (row["result"] == "ok") {
            EXPECT_EQ(row["exit_code"], 0) << row.dump();
            EXPECT_NE(row["output"].get<std::string>().find("Installed: VOLVO"), std::string::npos)
                << row.dump();
        } else {
            EXPECT_EQ(row["result"], "interrupted") << row.dump();
        }
    }
    // Each card was left where a command ends: the next command finds every one of them.
    const CliResult listed = run_cli({"station", "--ports", s->ports, "list"}, {}, 120000);
    EXPECT_EQ(listed.rc, 0) << listed.err << listed.out;
}

TEST(CliStation, UsageMistakesAreRefusedBeforeAnyCardIsTouched) {
    struct Case {
        std::vector<std::string> args;
        const char* said;
        const char* why;
    };
    const Case cases[] = {
        {{"station", "list"}, "--ports A:B:... or --all", "no ports"},
        {{"station", "--ports", "/nonexistent", "--all", "list"},
         "--ports A:B:... or --all",
         "both kinds of port"},
        {{"station", "--ports", "/nonexistent", "erase", "--yes"},
         "not erase",
         "a command a station does not run"},
        {{"station", "--ports", "/nonexistent", "bogus"}, "station:", "an unknown command"},
        {{"station", "--ports", "/nonexistent", "list", "--port", "/x"},
         "--ports or --all",
         "a port of its own"},
        {{"station", "--ports", "/nonexistent:/x:/nonexistent", "list"},
         "listed twice",
         "one port twice"},
        {{"station", "--ports", "/nonexistent"}, "no command", "no command at all"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const CliResult r = run_cli(c.args);
        EXPECT_EQ(r.rc, 2) << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace kadexa::e2e
