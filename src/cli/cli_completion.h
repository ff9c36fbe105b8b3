// The bash completion of kadexa-cli, generated from its CLI11 app: the commands, the words
// and options their usage names, and the shared options with their choices.
// Example: print_bash_completion(stdout, app);
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli.h"

namespace kadexa::cli {

// The options and keywords a command's usage text names: "decode FILE [--max-sectors N]"
// gives words {"decode"}, options {"--max-sectors"}, valued {"--max-sectors"}.
struct UsageWords {
    std::vector<std::string> words;
    std::vector<std::string> options;
    std::vector<std::string> valued;  // the options among them that take a value
};
UsageWords usage_words(const std::string& usage);

// A bash script that completes kadexa-cli's commands, their options and file names.
void print_bash_completion(std::FILE* out, CLI::App& app);

}  // namespace kadexa::cli
