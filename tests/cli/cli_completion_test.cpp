// The words the bash completion takes from a command's usage text, and the script naming
// every command of the app.
#include "cli/cli_completion.h"

#include <gtest/gtest.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>

#include "cli/cli_app.h"

namespace kadexa::cli {
namespace {

using Words = std::vector<std::string>;

// Two steps towards the bash completion are checked. The first sorts a usage text into fixed
// words, options and options that take a value; the second prints the script from the commands
// defined on an app, without parsing a command line.
TEST(UsageWords, OptionsValuesAndKeywordsComeFromTheUsageText) {
    struct Case {
        const char* why;
        const char* usage;
        // An option with a value stands in both options and valued. In "[--id HEX16]" the value
        // follows inside the brackets, while in "[--json] FILE.bn2" the bracket closes first, so
        // --json takes none.
        Words words, options, valued;
    };
    const Case cases[] = {
        {"nothing", "", {}, {}, {}},
        {"a flag in brackets", "[--yes]", {}, {"--yes"}, {}},
        {"file names are not words", "START STOP FILE [--raw]", {}, {"--raw"}, {}},
        {"a valued option",
         "FILE.hx OUT.bin [--max-sectors N]",
         {},
         {"--max-sectors"},
         {"--max-sectors"}},
        {"alternatives and a value with digits",
         "decode FILE.bn OUT.bin [--json] | encode IMAGE.bin OUT.bn [--id HEX16]",
         {"decode", "encode"},
         {"--json", "--id"},
         {"--id"}},
        {"a flag before a file name is no valued option", "[--json] FILE.bn2", {}, {"--json"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const UsageWords got = usage_words(c.usage);
        EXPECT_EQ(got.words, c.words);
        EXPECT_EQ(got.options, c.options);
        EXPECT_EQ(got.valued, c.valued);
    }
}

TEST(BashCompletion, NamesEveryCommandAndLeavesOutNamesThatAreNotPlain) {
    CLI::App app;
    CommandSet set(app);
    add_common_options(set);
    // Printing reads the definitions alone, so the commands need no real action.
    const cli::Run no_run = [] { return 0; };
    set.add("detect", "", no_run);
    CLI::App& read = set.add("read-sectors", "", no_run);
    std::string start, stop, file;
    read.add_option("START", start);
    read.add_option("STOP", stop);
    read.add_option("FILE", file);
    read.add_flag("--raw");
    // Both names contain shell syntax: the semicolon would end a command and $(id) would be
    // replaced by the output of one. They are left out of the script whole, not quoted.
    set.add("bad;rm-rf", "", no_run).add_flag("--x$(id)");
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    ASSERT_NE(out, nullptr);
    print_bash_completion(out, app);
    // Closing the stream brings text and size up to date, so it must come before the string is
    // made. The buffer then belongs to the caller, who frees it.
    std::fclose(out);
    const std::string script(text, size);
    std::free(text);
    // The two plain commands follow each other in the order they were added, with nothing of the
    // third between them and $common.
    EXPECT_NE(script.find("\"detect read-sectors $common\""), std::string::npos) << script;
    EXPECT_NE(script.find("read-sectors) words=\"\" options=\"--raw\""), std::string::npos);
    EXPECT_NE(script.find("--port) COMPREPLY=($(compgen -f"), std::string::npos);
    EXPECT_NE(script.find("--edition) COMPREPLY=($(compgen -W \"0 1 2 3 4\""), std::string::npos);
    EXPECT_EQ(script.find("bad;rm"), std::string::npos);
    EXPECT_EQ(script.find("$(id)"), std::string::npos);
    EXPECT_NE(script.find("complete -o filenames -F _kadexa_cli kadexa-cli"), std::string::npos);
}

}  // namespace
}  // namespace kadexa::cli
