// The PC file a read-back node becomes: default names, screenshot cuts, cleaned names.
#include "core/fs6/read_back_file.h"

#include <gtest/gtest.h>

namespace kadexa::fs6 {
namespace {

// Turns the name and the raw units of a node into the name and bytes of a PC file. The ending of
// the name gives the screenshot kind, and that kind decides where the bytes are cut and whether
// they are widened. Cleaning drops characters from a name, slashes included, so that it cannot
// lead into another folder.
TEST(Fs6ReadBackFile, DefaultNamesDropLineBreaksAndTakeBinInTheRoot) {
    struct Case {
        // A view and not a C string, so that a name can carry a NUL: the third row spans all six
        // bytes and leaves the cut to the function.
        std::string_view node;
        bool in_root;
        const char* want;
        const char* why;
    };
    constexpr Case cases[] = {
        {"BMW\nV2.1\r\nX", true, "BMWV2.1X.bin", "a software file in the root"},
        {"map.dat", false, "map.dat", "a file in a folder keeps its name"},
        {std::string_view("A\0junk", 6), false, "A", "the name ends at its NUL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(default_read_name(c.node, c.in_root), c.want);
    }
}

TEST(Fs6ReadBackFile, ScreenshotsAreCutAndRaw4IsWidened) {
    EXPECT_EQ(screenshot_kind("a.raw15"), ScreenshotKind::Raw15);
    EXPECT_EQ(screenshot_kind("a.raw4"), ScreenshotKind::Raw4);
    EXPECT_EQ(screenshot_kind("a.RAW4"), ScreenshotKind::None) << "the ending is case-sensitive";
    EXPECT_EQ(screenshot_kind("a.raw4.bin"), ScreenshotKind::None);

    const std::vector<std::uint8_t> twelve(12 * 65536, 0xA5);
    EXPECT_EQ(saved_bytes(twelve, ScreenshotKind::Raw15).size(), kRaw15Bytes);
    EXPECT_EQ(saved_bytes(twelve, ScreenshotKind::None).size(), twelve.size());

    std::vector<std::uint8_t> units(3 * 65536, 0);
    units[0] = 0x3C;
    units[kRaw4Bytes - 1] = 0xF1;
    units[kRaw4Bytes] = 0x77;  // past the picture: cut
    const auto wide = saved_bytes(units, ScreenshotKind::Raw4);
    ASSERT_EQ(wide.size(), 2 * kRaw4Bytes);
    // Each byte becomes two, high half first, with each 4-bit value moved to the high half: 0x3C
    // gives 0x30 and 0xC0.
    EXPECT_EQ(wide[0], 0x30);
    EXPECT_EQ(wide[1], 0xC0);
    EXPECT_EQ(wide[wide.size() - 2], 0xF0);
    EXPECT_EQ(wide[wide.size() - 1], 0x10);
}

TEST(Fs6ReadBackFile, CleanedNamesNeverNameAnotherFolder) {
    struct Case {
        std::string_view name;
        const char* want;
        const char* why;
    };
    constexpr Case cases[] = {
        {"BMW V2-1.bin", "BMWV21.bin", "blanks and dashes go"},
        {"../../etc/passwd", "....etcpasswd", "slashes go, so the dots are only part of a name"},
        {"..", "card_file", "a name of dots alone would be a folder"},
        {"", "card_file", "an empty name"},
        {"\xE4\xB8\xAD.raw4", ".raw4", "bytes outside the kept set go"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(clean_file_name(c.name), c.want);
    }
    // Unlike in file names, slashes and dashes stay here; a backslash becomes a slash and the
    // control byte is dropped.
    EXPECT_EQ(clean_directory("out\\PrintScreen\x01"), "out/PrintScreen");
    EXPECT_EQ(clean_directory("/tmp/kadexa-test-1/"), "/tmp/kadexa-test-1/");
}

}  // namespace
}  // namespace kadexa::fs6
