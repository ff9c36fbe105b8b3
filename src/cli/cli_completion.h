// kadexa-cli's shared options as a table (the help text and the shell completion both read
// it), and the bash completion generated from that table and the command tables.
// Example: print_bash_completion(stdout, {device_commands(), files_commands()});
#pragma once

#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "cli/cli.h"

namespace kadexa::cli {

struct CommonOption {
    const char* name;     // "--port"
    const char* value;    // "PATH", or "" for a flag
    const char* choices;  // the values to offer ("0 1 2 3 4"), or "" for a file name
    const char* summary;
};

std::span<const CommonOption> common_options();

// The options and keywords a command's usage text names: "decode FILE [--max-sectors N]"
// gives words {"decode"}, options {"--max-sectors"}, valued {"--max-sectors"}.
struct UsageWords {
    std::vector<std::string> words;
    std::vector<std::string> options;
    std::vector<std::string> valued;  // the options among them that take a value
};
UsageWords usage_words(const std::string& usage);

// A bash script that completes kadexa-cli's commands, their options and file names.
void print_bash_completion(std::FILE* out, const std::vector<std::span<const Command>>& tables);

}  // namespace kadexa::cli
