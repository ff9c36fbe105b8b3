// The command line of kadexa-sim: parsed into a card configuration plus the server's own
// settings, and the help text. Pure, so that tests can check every option.
#pragma once

#include <span>
#include <string>

#include "sim/config.h"

namespace kadexa::sim {

struct ServerOptions {
    Config card;
    std::string image;  // flash image file; empty: the flash lives in memory only
    std::string link;   // stable symlink to the pty; empty: none
    bool help = false;
};

struct ParsedOptions {
    ServerOptions options;
    std::string error;  // empty when the command line is good
};

// args: the arguments after the program name.
ParsedOptions parse_options(std::span<const std::string> args);
std::string usage_text();

}  // namespace kadexa::sim
