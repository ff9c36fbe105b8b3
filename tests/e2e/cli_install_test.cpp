// kadexa-cli install and remove against a kadexa-sim generation III card: .bn files made by
// bn encode are programmed and read back sector by sector, one is removed again and its
// space comes back; the usage mistakes are refused before any card is touched.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "card_image_file.h"
#include "cli_catalogue_json.h"
#include "core/files/sector.h"
#include "device_e2e.h"
#include "software_files.h"
#include "support/bn_builder.h"
#include "support/card_image_builder.h"

namespace kadexa::e2e {
namespace {

using files::kSectorSize;

// A generation III card holding only its system software in sectors 0 and 1.
struct SystemCard {
    // The folder is declared before the card, and members are destroyed in reverse order, so the
    // simulator goes away before the folder that holds its image.
    test::TempDir dir;
    std::unique_ptr<SimCard> card;
};

// Builds the image first and then starts the simulator on it. When the image cannot be written,
// the result comes back with a null card, so callers must check card before calling ready() on it.
std::unique_ptr<SystemCard> gen3_system_card() {
    auto c = std::make_unique<SystemCard>();
    const std::string image = c->dir.path() + "card.img";
    test::CardImageBuilder b(1024);
    b.entry(test::fat_entry(2, "SYSTEM", 0, 2));
    // write_card_image answers with a text that is empty on success, so a text that is not empty
    // is the failure.
    if (!write_card_image(image, 3, b.build()).empty()) return c;
    c->card = std::make_unique<SimCard>(std::vector<std::string>{"--gen", "3", "--image", image});
    return c;
}

// Name, number of sectors and seed of each test file. The sizes differ so that a mix-up of entries
// shows in the listing, and FORD's 2 is the figure the free space must grow by after the removal.
constexpr Software kSoftware[] = {{"BMW", 3, 0x10}, {"FORD", 2, 0x40}, {"OPEL", 4, 0x80}};

TEST(CliInstall, ThreeFilesAreProgrammedAndOneRemovedGivesItsSpaceBack) {
    const auto c = gen3_system_card();
    ASSERT_TRUE(c->card && c->card->ready());
    const SimCard& card = *c->card;
    // The loop below appends the .bn paths, so one install command carries all three files.
    std::vector<std::string> install{"install", "--port", card.link(), "--yes"};
    for (const Software& s : kSoftware) {
        const std::string bin = c->dir.path() + s.name + ".bin";
        const std::string bn = c->dir.path() + s.name + ".bn";
        write_file(bin, software_image(s.name, s.sectors, s.seed));
        const CliResult encoded = run_cli({"bn", "encode", bin, bn});
        ASSERT_EQ(encoded.rc, 0) << encoded.err;
        install.push_back(bn);
    }
    const CliResult installed = run_cli(install, {}, 120000);
    ASSERT_EQ(installed.rc, 0) << installed.err;
    for (const Software& s : kSoftware)
        EXPECT_NE(installed.out.find(std::string("Installed: ") + s.name), std::string::npos)
            << installed.out;

    const CliResult text = run_cli({"list", "--port", card.link()}, {}, 60000);
    ASSERT_EQ(text.rc, 0) << text.err;
    // This listing gives the start sectors for the read-back and the free space from before the
    // removal, so it has to be taken between install and remove.
    const nlohmann::json before = list_json(card.link());
    for (const Software& s : kSoftware) {
        SCOPED_TRACE(s.name);
        EXPECT_NE(text.out.find(s.name), std::string::npos) << text.out;
        const nlohmann::json* e = entry_named(before, s.name);
        // A missing name gives a null pointer, and e is dereferenced on the next line, so the test
        // must stop here.
        ASSERT_NE(e, nullptr) << before.dump();
        ASSERT_EQ((*e)["sectors"], s.sectors);
        const std::uint32_t start = (*e)["start"];
        const std::string back = c->dir.path() + s.name + ".back";
        // read-sectors takes the first and the last sector, both included, hence the minus one: a
        // file of 3 sectors starting at 2 is read as 2 to 4.
        const CliResult read =
            run_cli({"read-sectors", std::to_string(start), std::to_string(start + s.sectors - 1),
                     back, "--port", card.link()},
                    {}, 60000);
        ASSERT_EQ(read.rc, 0) << read.err;
        // Sector 1 of a .bn image is the file's catalogue record, not data the card keeps.
        const std::vector<std::uint8_t> got = read_file(back),
                                        want = software_image(s.name, s.sectors, s.seed);
        // std::equal below gets only the start of got's range and trusts it to be as long as
        // want's, so a short read must end the test here.
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t j = 0; j < s.sectors; ++j) {
            // With sector 1 left out, FORD is compared by its sector 0 alone, BMW by 0 and 2, and
            // OPEL by 0, 2 and 3.
            if (j == 1) continue;
            EXPECT_TRUE(
                std::equal(want.begin() + static_cast<std::ptrdiff_t>(j * kSectorSize),
                           want.begin() + static_cast<std::ptrdiff_t>((j + 1) * kSectorSize),
                           got.begin() + static_cast<std::ptrdiff_t>(j * kSectorSize)))
                << "sector " << j;
        }
    }

    const CliResult removed =
        run_cli({"remove", "FORD", "--yes", "--port", card.link()}, {}, 120000);
    ASSERT_EQ(removed.rc, 0) << removed.err;
    const nlohmann::json after = list_json(card.link());
    EXPECT_EQ(entry_named(after, "FORD"), nullptr) << after.dump();
    EXPECT_NE(entry_named(after, "BMW"), nullptr) << after.dump();
    const std::uint32_t free_before = before["space"]["free"], free_after = after["space"]["free"];
    // FORD held two sectors, and the other two files must neither gain nor lose any.
    EXPECT_EQ(free_after, free_before + 2);
    // The figure the remove command prints must agree with what a separate listing reads from the
    // card afterwards.
    EXPECT_NE(removed.out.find("Free space: " + std::to_string(free_after) + " sectors"),
              std::string::npos)
        << removed.out;
}

// Without system software on the card nothing is placed, though the run itself ends well:
// the command names what is not on the card and fails.
TEST(CliInstall, ACardWithoutSystemSoftwareTakesNothingAndTheCommandFails) {
    test::TempDir dir;
    // Nothing is written to blank.img beforehand, unlike the cards above that start from a built
    // image with a SYSTEM entry.
    SimCard card({"--gen", "3", "--image", dir.path() + "blank.img"});
    ASSERT_TRUE(card.ready());
    const std::string bin = dir.path() + "FORD.bin";
    const std::string bn = dir.path() + "FORD.bn";
    write_file(bin, software_image("FORD", 2, 0x40));
    // Encoding has to succeed, or the failure expected below could come from a missing .bn file
    // instead of from the card.
    ASSERT_EQ(run_cli({"bn", "encode", bin, bn}).rc, 0);
    const CliResult r = run_cli({"install", "--port", card.link(), "--yes", bn}, {}, 120000);
    EXPECT_EQ(r.rc, 1) << r.out << r.err;
    EXPECT_NE(r.err.find("Not installed: FORD"), std::string::npos) << r.err;
    // The search minds upper and lower case, so the words "Not installed: FORD" would not match
    // it.
    EXPECT_EQ(r.out.find("Installed: FORD"), std::string::npos) << r.out;
    EXPECT_EQ(entry_named(list_json(card.link()), "FORD"), nullptr);
}

// Both refusals run against the same card, and the listing after each one must still show SYSTEM,
// so damage done by the first case would also be seen in the second.
TEST(CliInstall, RemoveNamingNothingItMayTakeLeavesTheCardAlone) {
    const auto c = gen3_system_card();
    ASSERT_TRUE(c->card && c->card->ready());
    struct Case {
        std::vector<std::string> args;
        int rc;
        const char* why;
    };
    const Case kCases[] = {
        {{"remove", "NOSUCH", "--yes"}, 1, "a brand the card does not hold"},
        {{"remove", "SYSTEM", "--yes"}, 1, "the system software is never removed"},
    };
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.why);
        // The table is const and the link is known only once the simulator runs, so each case's
        // arguments are copied before the port is added.
        std::vector<std::string> args = k.args;
        args.insert(args.end(), {"--port", c->card->link()});
        const CliResult r = run_cli(args, {}, 60000);
        EXPECT_EQ(r.rc, k.rc) << r.err;
        const nlohmann::json list = list_json(c->card->link());
        EXPECT_NE(entry_named(list, "SYSTEM"), nullptr) << list.dump();
    }
}

// Exit code 2 marks a command line that makes no sense, while the tests above get 1 when the
// command was well formed but the card could not satisfy it.
TEST(CliInstall, UsageMistakesAreRefusedBeforeTheCard) {
    struct Case {
        std::vector<std::string> args;
        const char* why;
    };
    const Case kCases[] = {
        {{"install", "image.hx", "a.bn"}, "a plain image is the whole card: it goes alone"},
        {{"install", "image.bin", "image.hx"}, "nor do two images"},
        {{"install"}, "no file"},
        {{"remove"}, "neither names nor --all"},
        {{"remove", "BMW", "--all"}, "names and --all"},
        {{"remove", "--all", "--yes", "--no"}, "both answers"},
    };
    for (const Case& k : kCases) {
        // Names the broken rule in any failure message, since the rows share the same check.
        SCOPED_TRACE(k.why);
        const CliResult r = run_cli_on_no_card(k.args);
        EXPECT_EQ(r.rc, 2) << r.err;
    }
}

}  // namespace
}  // namespace kadexa::e2e
