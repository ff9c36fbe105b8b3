// kadexa-cli format and fsck against kadexa-sim generation VI cards: a blank card checked,
// formatted and checked again; a card image with a sibling cycle found damaged without a
// hang, and repaired; a stale check word rewritten alone; a table ahead of its directory
// rebuilt with the software kept.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/catalogue/mapping_table_format.h"
#include "core/fs6/dir_table.h"
#include "core/fs6/nodes.h"
#include "core/fs6/uat_table.h"
#include "device_e2e.h"
#include "support/gen6_card.h"

namespace kadexa::e2e {
namespace {

// Shared by the simulator's --units option and the tables built for the images, so a prepared
// image and the card that opens it agree in size. The free count of 2043 expected after a format
// also depends on it: 2048 less 5 units no longer free.
constexpr std::uint32_t kUnits = 2048;

std::vector<std::string> sim_args(const std::string& image) {
    return {"--gen", "6", "--units", std::to_string(kUnits), "--image", image};
}

// The exit code is checked with EXPECT, so a mismatch is recorded here and the caller still gets
// the report. Parsing runs with exceptions off: output that is not JSON comes back as a discarded
// value instead of throwing at this point.
nlohmann::json fsck_json(const SimCard& card, int want_rc) {
    const CliResult r = run_cli({"fsck", "--json", "--port", card.link()}, {}, 60000);
    EXPECT_EQ(r.rc, want_rc) << r.err;
    return nlohmann::json::parse(r.out, nullptr, false);
}

TEST(CliFs6, ABlankCardIsDamagedUntilFormatted) {
    test::TempDir dir;
    SimCard card(sim_args(dir.path() + "card.img"));
    ASSERT_TRUE(card.ready());
    const nlohmann::json before = fsck_json(card, 1);
    EXPECT_EQ(before["allocation_table"]["marker"], false);
    EXPECT_EQ(before["sound"], false);

    // Declining has to come before the real format, while the card is still blank; the refusal
    // counts as a failure, exit code 1.
    const CliResult no = run_cli({"format", "--no", "--port", card.link()}, {}, 60000);
    EXPECT_EQ(no.rc, 1);
    EXPECT_NE(no.err.find("nothing formatted"), std::string::npos) << no.err;

    const CliResult f = run_cli({"format", "--yes", "--port", card.link()}, {}, 60000);
    ASSERT_EQ(f.rc, 0) << f.err;
    EXPECT_NE(f.out.find("Formatted: 2048 units, 2043 free"), std::string::npos) << f.out;

    // A separate fsck run counts the free units itself, and its 2043 must match the number format
    // printed.
    const nlohmann::json after = fsck_json(card, 0);
    EXPECT_EQ(after["sound"], true);
    EXPECT_EQ(after["free_space"]["counted"], 2043);
    EXPECT_EQ(after["findings"].size(), 0u);
    const CliResult list = run_cli({"list", "--port", card.link()}, {}, 60000);
    EXPECT_EQ(list.rc, 0) << list.err;
}

// A Kadexa VI that answers without its file system is no "no cartridge": detect and info name
// the card and what to run, the other commands say it and fail; a blank card points at
// format, an old-layout card (its mapping table in the last unit) at the conversion.
TEST(CliFs6, ACardWithoutItsFileSystemIsDetectedAndSaysWhatToRun) {
    struct Case {
        bool old_layout;
        std::uint32_t units;
        const char* says;
        const char* why;
    };
    // The old layout keeps its table below unit 59999, inside a card of 60000 units.
    const Case cases[] = {
        {false, kUnits, "none (a blank card): format it with kadexa-cli format --yes",
         "a blank card"},
        {true, 60000, "the old layout: it needs the conversion", "an old-layout card"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        test::TempDir dir;
        const std::string image = dir.path() + "card.img";
        if (c.old_layout) {
            sim::SparseStore store;
            sim::ImageOpen open = sim::ImageFile::open(
                image, 6, store, [](sim::BlockKey) { return true; }, [](const std::string&) {});
            ASSERT_TRUE(open.file);
            const auto table = catalogue::encode_mapping_table(catalogue::fresh_mapping_table());
            open.file->write(59998, 0, std::span(table).first(65536));
            open.file->write(59999, 0, std::span(table).subspan(65536));
        }
        SimCard card({"--gen", "6", "--units", std::to_string(c.units), "--image", image});
        ASSERT_TRUE(card.ready());
        for (const char* command : {"detect", "info"}) {
            SCOPED_TRACE(command);
            const CliResult r = run_cli({command, "--port", card.link()}, {}, 60000);
            EXPECT_EQ(r.rc, 0) << r.err;
            EXPECT_NE(r.out.find("Generation: Kadexa VI"), std::string::npos) << r.out;
            EXPECT_NE(r.out.find(std::string("File system: ") + c.says), std::string::npos)
                << r.out;
        }
        const CliResult list = run_cli({"list", "--port", card.link()}, {}, 60000);
        EXPECT_EQ(list.rc, 1);
        EXPECT_NE(list.err.find(std::string("the Kadexa VI cartridge's file system: ") + c.says),
                  std::string::npos)
            << list.err;
        EXPECT_EQ(list.err.find("no cartridge found"), std::string::npos) << list.err;

        // The way the text names: format, or the conversion detection offers, answered Yes.
        const CliResult yes = run_cli(
            {c.old_layout ? "detect" : "format", "--yes", "--port", card.link()}, {}, 120000);
        EXPECT_EQ(yes.rc, 0) << yes.err;
        EXPECT_EQ(yes.out.find("File system:"), std::string::npos) << yes.out;
        EXPECT_EQ(run_cli({"list", "--port", card.link()}, {}, 60000).rc, 0);
    }
}

TEST(CliFs6, ASiblingCycleIsFoundWithoutAHangAndRepaired) {
    test::TempDir dir;
    const std::string image = dir.path() + "card.img";
    fs6::Tables t = test::formatted_gen6_tables(kUnits);
    std::vector<std::uint32_t> ids;
    // Both files go into folder A, F first, so ids[0] is F and ids[1] is G.
    for (const char* name : {"F", "G"}) {
        fs6::KDX6_FILE_OP op;
        op.DirPath = "A";
        op.FileName = name;
        op.UnitCount = 2;
        ids.push_back(fs6::KDX6_Create_file(t, op, 2).id);
    }
    t.Dir[ids[1]].NextID = static_cast<std::uint16_t>(ids[0]);  // G links back to F
    // The link was edited directly in the table, so the check word is computed again. Without this
    // the image would also carry a stale word, and the cycle would not be the only damage put into
    // it.
    fs6::refresh_check_word(t);
    ASSERT_TRUE(test::write_gen6_image(image, t));
    SimCard card(sim_args(image));
    ASSERT_TRUE(card.ready());

    const nlohmann::json damaged = fsck_json(card, 1);
    bool cycle = false;
    // The cycle may be reported beside other findings, so one finding of kind "tree" whose text
    // contains "again" is enough.
    for (const auto& f : damaged["findings"])
        cycle = cycle || (f["kind"] == "tree" &&
                          f["text"].get<std::string>().find("again") != std::string::npos);
    EXPECT_TRUE(cycle) << damaged.dump(2);

    const CliResult text = run_cli({"fsck", "--port", card.link()}, {}, 60000);
    EXPECT_EQ(text.rc, 1);
    EXPECT_NE(text.out.find("The file system is damaged."), std::string::npos) << text.out;

    // The refusal goes to stderr while the JSON report still goes to stdout, which is why the
    // output can be parsed although the exit code is 1.
    const CliResult declined =
        run_cli({"fsck", "--repair", "--no", "--json", "--port", card.link()}, {}, 60000);
    EXPECT_EQ(declined.rc, 1);
    EXPECT_NE(declined.err.find("nothing repaired"), std::string::npos) << declined.err;
    EXPECT_EQ(nlohmann::json::parse(declined.out)["repaired"], false);
    // Only the exit code matters here: the card must still be damaged after the declined repair.
    fsck_json(card, 1);

    const CliResult repair =
        run_cli({"fsck", "--repair", "--yes", "--json", "--port", card.link()}, {}, 60000);
    ASSERT_EQ(repair.rc, 0) << repair.err;
    const nlohmann::json j = nlohmann::json::parse(repair.out);
    EXPECT_EQ(j["repaired"], true);
    EXPECT_EQ(j["sound"], true);
}

// A card an older writer installed to carries the check word of its format: it lists its
// software, fsck names the word, and --repair rewrites the word alone, asking nothing.
TEST(CliFs6, AStaleCheckWordKeepsTheSoftwareAndIsRewrittenAlone) {
    test::TempDir dir;
    const std::string image = dir.path() + "card.img";
    fs6::Tables t = test::formatted_gen6_tables(kUnits);
    fs6::KDX6_FILE_OP op;
    op.DirPath = "A";
    op.FileName = "KEEP";
    op.UnitCount = 2;
    // No refresh_check_word follows this call, unlike in the cycle test, so the image is written
    // with a word that does not match its tables.
    ASSERT_TRUE(fs6::KDX6_Create_file(t, op, 2).ok);
    ASSERT_TRUE(test::write_gen6_image(image, t));
    SimCard card(sim_args(image));
    ASSERT_TRUE(card.ready());

    const nlohmann::json stale = fsck_json(card, 1);
    EXPECT_EQ(stale["allocation_table"]["check_word"], false) << stale.dump(2);
    const CliResult list = run_cli({"list", "--port", card.link()}, {}, 60000);
    EXPECT_EQ(list.rc, 0) << list.err;
    EXPECT_NE(list.out.find("KEEP"), std::string::npos) << list.out;

    // Neither --yes nor --no is given, so exit code 0 shows that the rewrite needed no
    // confirmation.
    const CliResult repair = run_cli({"fsck", "--repair", "--port", card.link()}, {}, 60000);
    ASSERT_EQ(repair.rc, 0) << repair.err;
    EXPECT_NE(repair.out.find("Check word brought up to date."), std::string::npos) << repair.out;
    EXPECT_EQ(fsck_json(card, 0)["sound"], true);
    // Listing once more shows that KEEP outlived the repair, which a sound report alone would not
    // prove.
    const CliResult again = run_cli({"list", "--port", card.link()}, {}, 60000);
    EXPECT_NE(again.out.find("KEEP"), std::string::npos) << again.out;
}

// The allocation table of an install over the directory of before, as a cut between the two
// table writes leaves them: --repair rebuilds the table, asking nothing, and keeps both files.
TEST(CliFs6, ATableAheadOfItsDirectoryIsRebuiltAndTheSoftwareStays) {
    test::TempDir dir;
    const std::string image = dir.path() + "card.img";
    fs6::Tables t = test::formatted_gen6_tables(kUnits);
    for (const char* name : {"KEEP", "ALSO"}) {
        fs6::KDX6_FILE_OP op;
        op.DirPath = "A";
        op.FileName = name;
        op.UnitCount = 2;
        ASSERT_TRUE(fs6::KDX6_Create_file(t, op, 2).ok);
    }
    const std::vector<fs6::KDX6_DirTable> before = t.Dir;
    fs6::KDX6_FILE_OP op;
    op.FileName = "NEW";
    op.UnitCount = 3;
    ASSERT_TRUE(fs6::KDX6_Create_file(t, op, 2).ok);
    fs6::refresh_check_word(t);
    t.Dir = before;
    ASSERT_TRUE(test::write_gen6_image(image, t));
    SimCard card(sim_args(image));
    ASSERT_TRUE(card.ready());

    const nlohmann::json damaged = fsck_json(card, 1);
    EXPECT_EQ(damaged["free_space"]["matches"], false) << damaged.dump(2);

    const CliResult repair =
        run_cli({"fsck", "--repair", "--json", "--port", card.link()}, {}, 60000);
    ASSERT_EQ(repair.rc, 0) << repair.err;
    const nlohmann::json j = nlohmann::json::parse(repair.out);
    EXPECT_EQ(j["repaired"], true);
    EXPECT_EQ(j["repair"], "rebuilt");
    EXPECT_EQ(j["files"], 3) << "SYSTEM, KEEP and ALSO";
    EXPECT_EQ(j["free_space"]["counted"], 2043 - 4);
    EXPECT_EQ(fsck_json(card, 0)["sound"], true);
    const CliResult list = run_cli({"list", "--port", card.link()}, {}, 60000);
    EXPECT_NE(list.out.find("KEEP"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("ALSO"), std::string::npos) << list.out;
    EXPECT_EQ(list.out.find("NEW"), std::string::npos) << list.out;
}

}  // namespace
}  // namespace kadexa::e2e
