// The read-back commands of kadexa-cli (cli_verify.cpp): verify, which reads every sector the
// catalogue lists, and the read-back of what an install wrote, which install --verify runs.
#pragma once

#include <string>

#include "cli/cli.h"
#include "cli/cli_session.h"

namespace kadexa::cli {

void add_verify_command(CommandSet& set);

// The loader's filter index for a software file's extension; 0 for any other.
enum SoftwareFilter { kFilterBn = 1, kFilterBundle = 2, kFilterSrecord = 3, kFilterBinary = 4 };
int software_filter(const std::string& file);

// Reads back every sector the last programming run wrote; false, with each differing or
// unreadable sector said on stderr, when any does not hold what was meant.
bool read_back_written(CliSession& session);

// What --help says of read-backs: the only guard against a changed byte on III to VI.
inline constexpr const char* kReadBackNote =
    "Generations III to VI carry no check value on their data: a byte changed on the line "
    "is taken as written, and only a read-back finds it.";

}  // namespace kadexa::cli
