// kadexa-cli: one command per run on the same headless window the GUI drives. The common
// options are taken here; each subsystem's table supplies its commands.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/cli_completion.h"
#include "cli/cli_doctor.h"
#include "cli/cli_files.h"
#include "cli/interrupt.h"

namespace kadexa::cli {

namespace {

std::vector<std::span<const Command>> tables() {
    return {device_commands(), files_commands(), doctor_commands()};
}

void print_help(std::FILE* out) {
    std::fputs(
        "Usage: kadexa-cli COMMAND [ARGS] [--port PATH] [--edition N] [--lang N] [--verbose]"
        " [--] [FILES]\n"
        "Commands:\n",
        out);
    for (const auto& table : tables())
        for (const Command& c : table)
            std::fprintf(out, "  %s%s%s\n      %s\n", c.name, *c.usage ? " " : "", c.usage,
                         c.summary);
    std::fputs("Options:\n", out);
    for (const CommonOption& o : common_options())
        std::fprintf(out, "  %-13s %s\n",
                     (std::string(o.name) + (*o.value ? " " : "") + o.value).c_str(), o.summary);
    std::fputs(
        "  --completion bash  print the bash completion script\n"
        "  --            end of options: what follows is taken as it is (a file named --json)\n"
        "Exit codes: 0 success, 1 operation failed, 2 usage, 3 no cartridge,"
        " 130 or 143 stopped by SIGINT or SIGTERM.\n",
        out);
}

bool parse_number(const std::string& text, int low, int high, int& out) {
    if (text.empty() || text.size() > 2) return false;
    int v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (v < low || v > high) return false;
    out = v;
    return true;
}

}  // namespace

}  // namespace kadexa::cli

namespace {

int run(int argc, char** argv) {
    using namespace kadexa::cli;
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        print_help(stderr);
        return kExitUsage;
    }
    if (take_flag(args, "--help") || take_flag(args, "-h")) {
        print_help(stdout);
        return kExitOk;
    }
    Options options;
    std::string error;
    const auto shell = take_option(args, "--completion", error);
    if (shell && *shell != "bash") error = "--completion takes bash";
    if (shell && error.empty()) {
        print_bash_completion(stdout, tables());
        return kExitOk;
    }
    options.port = take_option(args, "--port", error);
    const auto edition = take_option(args, "--edition", error);
    const auto language = take_option(args, "--lang", error);
    options.verbose = take_flag(args, "--verbose");
    if (edition && !parse_number(*edition, 0, 4, options.edition)) error = "--edition takes 0 to 4";
    if (language && !parse_number(*language, 0, 3, options.language)) error = "--lang takes 0 to 3";
    if (options.port && options.port->empty()) error = "--port needs a path";
    if (!error.empty() || args.empty()) {
        std::fprintf(stderr, "kadexa-cli: %s\n", error.empty() ? "no command" : error.c_str());
        print_help(stderr);
        return kExitUsage;
    }
    // "kadexa-cli -- bn2 --json": the "--" ends the options of the command too.
    const bool ended = args.front() == "--";
    if (ended) args.erase(args.begin());
    if (args.empty()) {
        std::fprintf(stderr, "kadexa-cli: no command\n");
        print_help(stderr);
        return kExitUsage;
    }
    const std::string name = args.front();
    args.erase(args.begin());
    if (ended) args.insert(args.begin(), "--");
    for (const auto& table : tables())
        for (const Command& c : table)
            if (name == c.name) {
                install_interrupt_handlers();
                return c.run(options, args);
            }
    std::fprintf(stderr, "kadexa-cli: unknown command %s\n", name.c_str());
    print_help(stderr);
    return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
    // The last resort: whatever escaped a command is said, and the exit is a plain failure.
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kadexa-cli: unexpected error: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "kadexa-cli: unexpected error\n");
    }
    return kadexa::cli::kExitFailed;
}
