// kadexa-cli bmw against a kadexa-sim generation VI scan tool: a data set installed, the same
// set again changing nothing, and what is refused.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "device_e2e.h"
#include "support/bn2_builder.h"
#include "support/gen6_card.h"

namespace kadexa::e2e {
namespace {

// Runs the bmw command as a separate process against a simulated card whose image file is prepared
// beforehand. A bundle built in memory goes to a temporary folder, is installed, and is then
// offered again to the same running card, so the second result depends on the first. Refused
// inputs come last, over the same port.
constexpr std::uint32_t kUnits = 2048;

// The temporary stream is destroyed at the end of its statement, which flushes and closes the file
// before the path reaches another process.
std::string write_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
}

TEST(CliBmw, ADataSetInstallsOnceAndBadInputIsRefused) {
    test::TempDir dir;
    const std::string image = dir.path() + "card.img";
    ASSERT_TRUE(test::write_gen6_image(image, test::formatted_gen6_tables(kUnits)));
    // The image has to exist before the simulator starts, and its tables are formatted for the
    // same kUnits that --units announces.
    SimCard card({"--gen", "6", "--units", std::to_string(kUnits), "--image", image});
    ASSERT_TRUE(card.ready());
    const std::string set = write_file(
        dir.path() + "E90.BN2",
        test::make_bn2({{.path = "E90\\Body", .data = std::vector<std::uint8_t>(70000, 0x5A)},
                        {.path = "E90\\Engine", .data = {1, 2, 3}}}));

    const CliResult first = run_cli({"bmw", set, "--json", "--port", card.link()}, {}, 60000);
    ASSERT_EQ(first.rc, 0) << first.err;
    const nlohmann::json j = nlohmann::json::parse(first.out, nullptr, false);
    EXPECT_EQ(j["installed"], true) << first.out;
    EXPECT_EQ(j["entries"], 2);
    EXPECT_EQ(j["units"], 3) << "Body 2 units, Engine 1";

    // The card keeps the set: the same versions replace nothing.
    const CliResult again = run_cli({"bmw", set, "--port", card.link()}, {}, 60000);
    ASSERT_EQ(again.rc, 0) << again.err;
    // Entries count what the bundle holds and units what was written, so a repeat shows 2 and 0
    // and still exits 0.
    EXPECT_NE(again.out.find("Installed: " + set + " (2 entries, 0 units)"), std::string::npos)
        << again.out;

    struct Case {
        std::string file;
        const char* why;
    };
    // E65.BN2 is never created; BAD.BN2 exists but holds only plain text.
    const Case cases[] = {
        {dir.path() + "E65.BN2", "no such file"},
        {write_file(dir.path() + "BAD.BN2", {'n', 'o', 't', ' ', 'a', ' ', 'b', 'u', 'n'}),
         "not a bundle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const CliResult r = run_cli({"bmw", c.file, "--port", card.link()}, {}, 60000);
        EXPECT_EQ(r.rc, 1) << r.err;
    }
}

}  // namespace
}  // namespace kadexa::e2e
