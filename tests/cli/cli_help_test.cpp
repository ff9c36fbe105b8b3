// The help and the usage lines written from the command definitions: the forms each command
// accepts, as the help named them before the commands were defined on the app.
#include <gtest/gtest.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>

#include "cli/cli_app.h"
#include "cli/cli_doctor.h"
#include "cli/cli_files.h"

namespace kadexa::cli {
namespace {

// Registers all the command groups on one app without parsing a command line, so the tests read
// the definitions themselves.
class CliHelp : public ::testing::Test {
protected:
    CliHelp() {
        add_common_options(set);
        add_device_commands(set);
        add_catalogue_commands(set);
        add_install_commands(set);
        add_order_command(set);
        add_files_commands(set);
        add_fs6_files_commands(set);
        add_doctor_commands(set);
    }
    // CLI11 throws when no subcommand has this name, so a command missing from the app fails its
    // test instead of giving an empty usage.
    CLI::App& command(const std::string& name) { return *app.get_subcommand(name); }

    // Members are initialised in the order they are declared, and the set is built on the app, so
    // the app has to stay first.
    CLI::App app;
    CommandSet set{app};
};

TEST_F(CliHelp, UsageLinesNameTheArgumentsAndOptionsOfEachCommand) {
    struct Case {
        const char* command;
        const char* usage;
    };
    // The whole usage text is compared, so adding, renaming or reordering an option means changing
    // its row here. Square brackets mark what may be left out, and a bar separates the forms of a
    // command that has several, as with bn and bn2.
    constexpr Case kCases[] = {
        {"detect", "[--yes] [--no]"},
        {"erase", "[--yes]"},
        {"read-sectors", "START STOP FILE [--raw]"},
        {"list", "[--json]"},
        {"info", "[--json] [--map]"},
        {"install", "FILE [--dry-run] [--json] [--map] [--verify] [--yes] [--no]"},
        {"remove", "NAME [--all] [--yes] [--no]"},
        {"verify", "FILE [--json]"},
        {"bn",
         "decode FILE.bn OUT.bin [--json] [--max-sectors N] | encode IMAGE.bin OUT.bn [--id "
         "HEX16]"},
        {"srec", "FILE.hx OUT.bin [--max-sectors N]"},
        {"bn2", "install FILE.bn2 [--visible] | FILE.bn2 [--json]"},
        {"read", "ITEM OUT"},
        {"doctor", "[--json] [--udev-rule]"},
        {"order", "SERIAL"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(usage_of(command(c.command)), c.usage);
    }
}

TEST_F(CliHelp, TheHelpListsEveryCommandAndSharedOption) {
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    ASSERT_NE(out, nullptr);
    print_help(out, app);
    // The text and its size are only final once the stream is closed, so the string is built after
    // this.
    std::fclose(out);
    const std::string help(text, size);
    std::free(text);
    // Command lines are matched from their indent to the line break, so an additional option would
    // show. Option lines are matched only up to the space behind the name or its argument, which
    // leaves their descriptions free to change.
    for (const char* line :
         {"  detect [--yes] [--no]\n", "  list [--json]\n", "  info [--json] [--map]\n",
          "  read-sectors START STOP FILE [--raw]\n", "  --port PATH ", "  --edition N ",
          "  --lang N ", "  --verbose ", "  --completion bash ",
          "Exit codes: 0 success, 1 operation failed, 2 usage, 3 no cartridge"})
        EXPECT_NE(help.find(line), std::string::npos) << line << help;
}

// An empty result means that no suggestion is made.
TEST(ClosestName, ASlipOfACommandIsSuggestedAndAnUnrelatedWordIsNot) {
    const std::vector<std::string> names{"list", "install", "info", "remove", "read", "verify"};
    struct Case {
        const char* word;
        const char* near;
        const char* why;
    };
    // The accepted slips are a single letter left out or two neighbours swapped. A swap counts as
    // two changes when letters are replaced one by one, so a limit of one such change would lose
    // instlal and remvoe.
    constexpr Case kCases[] = {
        {"lst", "list", "a letter left out"},
        {"instlal", "install", "two letters swapped"},
        {"remvoe", "remove", "two letters swapped at the end"},
        {"verfy", "verify", "a letter left out of a longer name"},
        {"frobnicate", "", "nothing near it"},
        {"x", "", "one letter is not a name"},
        {"", "", "an empty word"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(closest_name(c.word, names), c.near);
    }
}

}  // namespace
}  // namespace kadexa::cli
