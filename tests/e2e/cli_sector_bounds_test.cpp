// kadexa-cli read-sectors and detect against kadexa-sim over a pty: the card's size bounds
// the numbers with and without --raw, unmapped logical sectors are written as blank and
// counted, and the generation-VI test card shows its size and layout numbers.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "device_e2e.h"

namespace kadexa::e2e {
namespace {

// Three of the tests start a simulated card of their own, run kadexa-cli once or more against its
// link, and judge the run by its exit status and by text on stdout or stderr; the help test needs
// no card. Sector data goes to a file in the card's own temporary folder, so it must be read while
// that SimCard is still in scope. A file that cannot be opened gives an empty vector here, which
// then fails the comparison with the expected bytes.
std::vector<std::uint8_t> file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(CliSectorBounds, RawDoesNotLiftTheBoundOfGenerationOne) {
    SimCard card({"--gen", "1"});
    ASSERT_TRUE(card.ready()) << card.process().err();
    const std::string file = card.dir() + "out.bin";
    // The empty string stands for the run without the flag; it is not passed on, since it would
    // reach the command as an extra empty argument.
    for (const char* raw : {"", "--raw"}) {
        SCOPED_TRACE(raw);
        // Sector 128 is one past the end of a 128-sector card, the smallest number that must be
        // refused.
        std::vector<std::string> args{"read-sectors", "128", "128", file, "--port", card.link()};
        if (*raw != '\0') args.push_back(raw);
        const CliResult r = run_cli(args, {}, 60000);
        EXPECT_EQ(r.rc, 2) << r.err;
        EXPECT_NE(r.err.find("the card has sectors 0 to 127"), std::string::npos) << r.err;
    }
}

TEST(CliSectorBounds, UnmappedLogicalSectorsOfGenerationFiveAreWrittenBlankAndCounted) {
    SimCard card({"--gen", "5"});
    ASSERT_TRUE(card.ready()) << card.process().err();
    const std::string file = card.dir() + "out.bin";
    const CliResult r =
        run_cli({"read-sectors", "20", "21", file, "--port", card.link()}, {}, 60000);
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_NE(r.err.find("2 of the sectors are not mapped and were written as blank (0xFF), "
                         "the first of them sector 20"),
              std::string::npos)
        << r.err;
    // Both ends of the range count, so 20 to 21 is 2 * 65536 = 131072 bytes; comparing whole
    // vectors checks the length too.
    EXPECT_EQ(file_bytes(file), std::vector<std::uint8_t>(2 * 65536, 0xFF));
}

TEST(CliSectorBounds, TheVITestCardShowsItsSizeAndLayoutNumbers) {
    SimCard card({"--gen", "6", "--type", "0x7F", "--units", "8000"});
    ASSERT_TRUE(card.ready()) << card.process().err();
    const CliResult r = run_cli({"detect", "--verbose", "--port", card.link()}, {}, 60000);
    ASSERT_EQ(r.rc, 0) << r.err;
    // 8000 sectors * 64 KB = 512000 KB, or 500 MB; the same 8000 appears below in hexadecimal as
    // 1F40.
    EXPECT_NE(r.out.find("Capacity: 500 MB (8000 sectors of 64 KB)"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("KDX6_N_max= 00001F40"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("KDX6_N_dirTable= 4"), std::string::npos) << r.err;
}

TEST(CliSectorBounds, TheHelpSaysWhatRawReadsOnEachGeneration) {
    const CliResult r = run_cli({"--help"});
    EXPECT_EQ(r.rc, 0);
    // The streams are joined, so the test holds whichever of them carries the help.
    const std::string text = r.out + r.err;
    EXPECT_NE(text.find("on VI the system space"), std::string::npos) << text;
    EXPECT_EQ(text.find("physical sectors, no mapping)"), std::string::npos) << text;
}

}  // namespace
}  // namespace kadexa::e2e
