// The command-line words of kadexa-cli: sector numbers in their two forms only, and the "--"
// after which nothing is an option.
#include <gtest/gtest.h>

#include "cli/cli.h"

namespace kadexa::cli {
namespace {

TEST(ParseSector, DecimalOrHexadecimalWith0xAndNothingElse) {
    struct Case {
        const char* text;
        bool ok;
        std::uint32_t value;
        const char* why;
    };
    constexpr Case kCases[] = {
        {"0", true, 0, "zero"},
        {"10", true, 10, "decimal"},
        {"4294967295", true, 0xFFFFFFFF, "the largest decimal"},
        {"0x10", true, 16, "hexadecimal"},
        {"0X1f", true, 31, "either case"},
        {"0x0010", true, 16, "padded hexadecimal says what it is"},
        {"0xFFFFFFFF", true, 0xFFFFFFFF, "the largest hexadecimal"},
        {"010", false, 0, "a leading zero: octal to some, hexadecimal to the window"},
        {"09", false, 0, "a leading zero before a digit octal has not"},
        {"-1", false, 0, "negative"},
        {"+1", false, 0, "a sign"},
        {"1x", false, 0, "a trailing letter"},
        {"0x", false, 0, "0x without digits"},
        {"0x1g", false, 0, "not a hexadecimal digit"},
        {"1F", false, 0, "hexadecimal without 0x"},
        {"4294967296", false, 0, "one past the largest decimal"},
        {"0x100000000", false, 0, "one past the largest hexadecimal"},
        {"99999999999999999999999", false, 0, "far too large"},
        {"", false, 0, "empty"},
        {" 1", false, 0, "a blank"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        std::uint32_t v = 12345;
        EXPECT_EQ(parse_sector(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value);
        }
    }
}

TEST(EndOfOptions, NothingAfterTheDoubleDashIsAnOption) {
    std::vector<std::string> args{"--max-sectors", "4", "--", "--json", "--max-sectors=9"};
    std::string error;
    EXPECT_EQ(take_option(args, "--max-sectors", error), "4");
    EXPECT_FALSE(take_flag(args, "--json"));
    EXPECT_EQ(take_option(args, "--max-sectors", error), std::nullopt);
    EXPECT_TRUE(error.empty());
    end_options(args);
    EXPECT_EQ(args, (std::vector<std::string>{"--json", "--max-sectors=9"}));
}

TEST(EndOfOptions, AnOptionBeforeTheDoubleDashTakesNoValueAfterIt) {
    std::vector<std::string> args{"--id", "--", "x"};
    std::string error;
    EXPECT_EQ(take_option(args, "--id", error), std::nullopt);
    EXPECT_EQ(error, "--id needs a value");
}

TEST(EndOfOptions, OnlyTheFirstDoubleDashEndsThem) {
    std::vector<std::string> args{"--", "--", "a"};
    end_options(args);
    EXPECT_EQ(args, (std::vector<std::string>{"--", "a"}));
}

}  // namespace
}  // namespace kadexa::cli
