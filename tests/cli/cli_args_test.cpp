// The command-line words of kadexa-cli: sector numbers in their two forms only, the "--"
// after which nothing is an option, and the words no command takes.
#include <gtest/gtest.h>

#include <CLI/CLI.hpp>

#include "cli/cli.h"
#include "cli/cli_app.h"

namespace kadexa::cli {
namespace {

// Covers two layers of the command line: parse_sector, which returns success and passes the number
// out by reference, and run_command_line, which sorts whole argument lists into options, files and
// errors. The second is tried with one small command whose options are bound to a Given, so a test
// sees both the exit code and what reached the command.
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
        // The preset matches no value in the table, so a parser that reports success without
        // storing a number is noticed. After a refusal the content is not compared.
        std::uint32_t v = 12345;
        EXPECT_EQ(parse_sector(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value);
        }
    }
}

// A command "t" taking --max-sectors N, --id VALUE, --json and any number of files; the run
// notes what it was given.
struct Given {
    // Tells a refused command line from one that ran, which the exit code alone would not prove.
    bool ran = false;
    unsigned max_sectors = 0;
    std::string id;
    bool json = false;
    std::vector<std::string> files;
};

// The options write straight into given, so it must outlive the call, and each run needs a fresh
// one or values from an earlier run would remain.
int run_t(const std::vector<std::string>& args, Given& given) {
    return run_command_line(args, [&given](CommandSet& set) {
        CLI::App& t = set.add("t", "a test command", [&given] {
            given.ran = true;
            return int{kExitOk};
        });
        t.add_option("--max-sectors", given.max_sectors)->type_name("N");
        t.add_option("--id", given.id)->type_name("HEX16");
        t.add_flag("--json", given.json);
        // A name without dashes makes this a positional argument, and the vector lets it take any
        // number of words.
        t.add_option("FILES", given.files);
    });
}

TEST(EndOfOptions, NothingAfterTheDoubleDashIsAnOption) {
    Given given;
    // The first --max-sectors sets 4. The later one stands after the double dash and is kept as a
    // file name, so 9 is not stored.
    EXPECT_EQ(run_t({"t", "--max-sectors", "4", "--", "--json", "--max-sectors=9"}, given), 0);
    EXPECT_TRUE(given.ran);
    EXPECT_EQ(given.max_sectors, 4u);
    EXPECT_FALSE(given.json);
    EXPECT_EQ(given.files, (std::vector<std::string>{"--json", "--max-sectors=9"}));
}

TEST(EndOfOptions, AnOptionBeforeTheDoubleDashTakesNoValueAfterIt) {
    Given given;
    // The option still lacks its value when the double dash comes. Neither the dashes nor x may
    // fill it, so this is a usage error and the command does not run.
    EXPECT_EQ(run_t({"t", "--id", "--", "x"}, given), kExitUsage);
    EXPECT_FALSE(given.ran);
}

TEST(EndOfOptions, OnlyTheFirstDoubleDashEndsThem) {
    Given given;
    EXPECT_EQ(run_t({"t", "--", "--", "a"}, given), 0);
    EXPECT_EQ(given.files, (std::vector<std::string>{"--", "a"}));
}

TEST(EndOfOptions, ADoubleDashBeforeTheCommandEndsTheCommandsOptionsToo) {
    Given given;
    // The word t is still taken as the command although it follows the dashes; just its options
    // lose their meaning.
    EXPECT_EQ(run_t({"--", "t", "--json"}, given), 0);
    EXPECT_FALSE(given.json);
    EXPECT_EQ(given.files, (std::vector<std::string>{"--json"}));
}

TEST(CommandLine, WordsNoCommandTakesAreUsageErrors) {
    struct Case {
        std::vector<std::string> args;
        const char* why;
    };
    // The command defines no --edition, --lang or --port: those are shared options that
    // run_command_line brings, and their values are checked before a command runs.
    const Case cases[] = {
        {{"x"}, "an unknown command"},
        {{"t", "--bogus"}, "an unknown option"},
        {{"--edition", "5", "t"}, "an edition past 4"},
        {{"t", "--lang", "x"}, "a language that is no number"},
        {{"t", "--port="}, "an empty port"},
        {{"t", "--max-sectors", "x"}, "a count that is no number"},
        {{}, "nothing at all"},
        {{"--port", "p"}, "no command"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Given given;
        EXPECT_EQ(run_t(c.args, given), kExitUsage);
        EXPECT_FALSE(given.ran);
    }
}

}  // namespace
}  // namespace kadexa::cli
