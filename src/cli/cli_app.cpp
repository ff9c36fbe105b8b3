// The CLI11 app of kadexa-cli: shared options, help, usage errors and dispatch.
#include "cli/cli_app.h"

#include <CLI/CLI.hpp>
#include <algorithm>

#include "cli/cli_completion.h"
#include "cli/cli_texts.h"
#include "cli/interrupt.h"
#include "core/app/language_choice.h"

namespace kadexa::cli {

namespace {

// The commands directly under app, in the order they were added.
std::vector<CLI::App*> commands_of(CLI::App& app) {
    return app.get_subcommands(std::function<bool(CLI::App*)>{});
}

// "N", not "N:{0,1,2,3,4}": the help names the choices in the summary.
std::string value_name(const CLI::Option& o) {
    const std::string type = o.get_type_name();
    return type.substr(0, type.find(':'));
}

bool takes_value(const CLI::Option& o) {
    return o.get_type_size_max() > 0 && !value_name(o).empty();
}

CLI::Validator choices(const std::vector<std::string>& words) {
    return CLI::IsMember(words);
}

// The "--" before the command ("kadexa-cli -- bn2 --json") ends the options of the command
// too: the command's name, and those of commands within it, go before it.
void command_before_end_of_options(std::vector<std::string>& args, CLI::App& app) {
    const auto end = std::find(args.begin(), args.end(), std::string("--"));
    if (end == args.end()) return;
    const auto named = [](CLI::App& parent, const std::string& word) {
        const auto subs = commands_of(parent);
        const auto it = std::find_if(subs.begin(), subs.end(),
                                     [&](const CLI::App* s) { return s->get_name() == word; });
        return it == subs.end() ? static_cast<CLI::App*>(nullptr) : *it;
    };
    for (auto it = args.begin(); it != end; ++it)
        if (named(app, *it) != nullptr) return;
    std::size_t at = static_cast<std::size_t>(end - args.begin());
    CLI::App* current = &app;
    while (at + 1 < args.size()) {
        CLI::App* next = named(*current, args[at + 1]);
        if (next == nullptr) break;
        std::swap(args[at], args[at + 1]);
        ++at;
        current = next;
    }
}

// "--id -- x": CLI11 would take the "--" as the value; it ends the options instead, so the
// option has none.
void refuse_end_of_options_as_value(CLI::App& app) {
    for (CLI::Option* o : app.get_options(std::function<bool(CLI::Option*)>{}))
        if (o->nonpositional() && takes_value(*o))
            o->check(CLI::Validator(
                [](const std::string& value) { return value == "--" ? "needs a value" : ""; }, ""));
    for (CLI::App* c : commands_of(app)) refuse_end_of_options_as_value(*c);
}

// The deepest command the parsed line chose, or nullptr.
CLI::App* chosen_command(CLI::App& app) {
    CLI::App* current = nullptr;
    for (auto subs = app.get_subcommands(); !subs.empty(); subs = current->get_subcommands())
        current = subs.front();
    return current;
}

std::string command_path(const CLI::App& command) {
    std::string path = command.get_name();
    for (const CLI::App* p = command.get_parent(); p != nullptr && p->get_parent() != nullptr;
         p = p->get_parent())
        path = p->get_name() + " " + path;
    return path;
}

// One command's help: its usage, what it does, its arguments and options.
void print_command_help(std::FILE* out, CLI::App& command) {
    const std::string usage = usage_of(command);
    std::fprintf(out, "Usage: kadexa-cli %s%s%s\n%s\n", command_path(command).c_str(),
                 usage.empty() ? "" : " ", usage.c_str(), command.get_description().c_str());
    for (CLI::App* sub : commands_of(command)) {
        const std::string inner = usage_of(*sub);
        std::fprintf(out, "  %s%s%s\n      %s\n", sub->get_name().c_str(), inner.empty() ? "" : " ",
                     inner.c_str(), sub->get_description().c_str());
    }
    for (const CLI::Option* o : command.get_options()) {
        if (o == command.get_help_ptr()) continue;
        const std::string name = o->nonpositional() && !o->get_lnames().empty()
                                     ? "--" + o->get_lnames().front()
                                     : o->get_name();
        const std::string shown =
            name + (o->nonpositional() && takes_value(*o) ? " " + value_name(*o) : "");
        std::fprintf(out, "  %-17s %s\n", shown.c_str(), o->get_description().c_str());
    }
    std::fputs(
        "The shared options (--port, --edition, --lang, --verbose) work with every command;"
        " kadexa-cli --help lists them.\n",
        out);
}

// A usage error: what is wrong, then the forms the command accepts; without a command, a
// pointer to the help rather than the whole of it.
int usage_error(CLI::App& app, const std::string& what) {
    std::fprintf(stderr, "kadexa-cli: %s\n", what.c_str());
    if (CLI::App* command = chosen_command(app)) {
        const std::string usage = usage_of(*command);
        std::fprintf(stderr, "Usage: kadexa-cli %s%s%s\n", command_path(*command).c_str(),
                     usage.empty() ? "" : " ", usage.c_str());
    } else {
        std::fputs("kadexa-cli --help lists the commands.\n", stderr);
    }
    return kExitUsage;
}

// "unknown command lst (did you mean list?)" when a command's name is near the word.
std::string unknown_command(CLI::App& app, const std::string& word) {
    std::vector<std::string> names;
    for (const CLI::App* c : commands_of(app)) names.push_back(c->get_name());
    const std::string near = closest_name(word, names);
    return "unknown command " + word + (near.empty() ? "" : " (did you mean " + near + "?)");
}

}  // namespace

std::string closest_name(const std::string& word, const std::vector<std::string>& names) {
    // Edit distance (insert, delete, change, swap of neighbours) of two short words.
    const auto distance = [](const std::string& a, const std::string& b) {
        std::vector<std::vector<std::size_t>> d(a.size() + 1,
                                                std::vector<std::size_t>(b.size() + 1));
        for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
        for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
        for (std::size_t i = 1; i <= a.size(); ++i)
            for (std::size_t j = 1; j <= b.size(); ++j) {
                d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1,
                                    d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
                if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                    d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        return d[a.size()][b.size()];
    };
    if (word.size() > 64) return {};
    std::string best;
    std::size_t best_distance = 0;
    for (const std::string& name : names) {
        const std::size_t n = distance(word, name);
        // A third of the name may differ, at least one letter and at most two.
        const std::size_t allowed = std::clamp<std::size_t>(name.size() / 3, 1, 2);
        if (n <= allowed && (best.empty() || n < best_distance)) {
            best = name;
            best_distance = n;
        }
    }
    return best;
}

CLI::App& CommandSet::add(CLI::App& parent, const std::string& name, const std::string& summary,
                          Run run) {
    CLI::App* command = parent.add_subcommand(name, summary);
    runs_.emplace_back(command, std::move(run));
    return *command;
}

const Run* CommandSet::chosen() const {
    const CLI::App* command = chosen_command(app_);
    for (const auto& [app, run] : runs_)
        if (app == command) return &run;
    return nullptr;
}

void add_common_options(CommandSet& set) {
    CLI::App& app = set.app();
    Options& o = set.options();
    app.set_help_flag("-h,--help", "print this help");
    app.add_option_function<std::string>(
           "--port", [&o](const std::string& path) { o.port = path; },
           "probe only this serial port")
        ->type_name("PATH")
        ->check(CLI::Validator(
            [](const std::string& path) { return path.empty() ? "needs a path" : ""; }, ""));
    app.add_option_function<std::string>(
           "--edition", [&o](const std::string& n) { o.edition = std::stoi(n); },
           "edition 0..4 (default 2, the customer file manager)")
        ->type_name("N")
        ->check(choices({"0", "1", "2", "3", "4"}));
    app.add_option_function<std::string>(
           "--lang", [&o](const std::string& n) { o.language = n; },
           "language 0 English, 1 Traditional Chinese, 2 Simplified Chinese, 3 Japanese (or a "
           "locale name: en, zh_TW, zh_CN, ja); without it the setting language= of KDX.ini, "
           "then the locale")
        ->type_name("N")
        ->check(CLI::Validator(
            [](const std::string& n) {
                return language_named(n) ? "" : "0 to 3, or en, zh_TW, zh_CN or ja";
            },
            ""));
    app.add_flag("--verbose", o.verbose, "print the operation log on stderr");
    app.add_option("--completion", "print the bash completion script")
        ->type_name("bash")
        ->check(CLI::Validator(
            [](const std::string& shell) {
                return shell == "bash" ? std::string()
                                       : "the completion is for bash only, not " + shell;
            },
            ""));
}

std::string usage_of(CLI::App& command) {
    std::string usage;
    const auto add = [&usage](const std::string& word) {
        usage += (usage.empty() ? "" : " ") + word;
    };
    for (CLI::App* sub : commands_of(command)) {
        if (!usage.empty()) usage += " |";
        add(sub->get_name());
        if (const std::string inner = usage_of(*sub); !inner.empty()) add(inner);
    }
    const auto options = command.get_options();
    // A command with subcommands and arguments of its own offers its own form as one more.
    const bool own_form = std::any_of(options.begin(), options.end(), [](const CLI::Option* o) {
        return o->get_positional() && !o->nonpositional();
    });
    if (own_form && !usage.empty()) usage += " |";
    for (const CLI::Option* o : options)
        if (o->get_positional() && !o->nonpositional()) add(o->get_name());
    for (const CLI::Option* o : options) {
        if (!o->nonpositional() || o == command.get_help_ptr() || o->get_lnames().empty()) continue;
        const std::string name = "--" + o->get_lnames().front();
        add("[" + name + (takes_value(*o) ? " " + value_name(*o) : "") + "]");
    }
    return usage;
}

void print_help(std::FILE* out, CLI::App& app) {
    std::fputs(
        "Usage: kadexa-cli COMMAND [ARGS] [--port PATH] [--edition N] [--lang N] [--verbose]"
        " [--] [FILES]\n"
        "Commands:\n",
        out);
    for (CLI::App* c : commands_of(app)) {
        const std::string usage = usage_of(*c);
        std::fprintf(out, "  %s%s%s\n      %s\n", c->get_name().c_str(), usage.empty() ? "" : " ",
                     usage.c_str(), c->get_description().c_str());
    }
    std::fputs("Options:\n", out);
    for (const CLI::Option* o : app.get_options()) {
        if (o->get_lnames().empty()) continue;
        const std::string name = "--" + o->get_lnames().front();
        const std::string shown = name + (takes_value(*o) ? " " + value_name(*o) : "");
        std::fprintf(out, "  %-17s %s\n", shown.c_str(), o->get_description().c_str());
    }
    std::fputs(
        "  --                end of options: what follows is taken as it is (a file named"
        " --json)\n"
        "Exit codes: 0 success, 1 operation failed, 2 usage, 3 no cartridge,"
        " 130 or 143 stopped by SIGINT or SIGTERM.\n",
        out);
}

int run_command_line(std::vector<std::string> args,
                     const std::function<void(CommandSet&)>& add_commands) {
    CLI::App app("", "kadexa-cli");
    CommandSet set(app);
    // Shared options may follow the command; a command takes one line of its own.
    app.fallthrough();
    app.require_subcommand(0, 1);
    add_common_options(set);
    add_commands(set);
    // Words no command takes are gathered, not refused by CLI11, so that they are named.
    app.allow_extras();
    for (CLI::App* c : commands_of(app)) c->require_subcommand(0, 1);
    refuse_end_of_options_as_value(app);
    if (args.empty()) {
        print_help(stderr, app);
        return kExitUsage;
    }
    command_before_end_of_options(args, app);
    std::reverse(args.begin(), args.end());
    try {
        app.parse(args);
    } catch (const CLI::CallForHelp&) {
        if (CLI::App* command = chosen_command(app))
            print_command_help(stdout, *command);
        else
            print_help(stdout, app);
        return kExitOk;
    } catch (const CLI::ParseError& e) {
        return usage_error(app, e.what());
    }
    if (app.get_option("--completion")->count() != 0) {
        print_bash_completion(stdout, app);
        return kExitOk;
    }
    // CLI11 keeps the "--" that ended a command's options among the words left over.
    std::vector<std::string> extra = app.remaining(true);
    if (const auto mark = std::find(extra.begin(), extra.end(), "--"); mark != extra.end())
        extra.erase(mark);
    // What the command says itself comes in the language its window speaks.
    set_text_language(run_language(set.options()));
    const Run* run = set.chosen();
    if (run == nullptr)
        return usage_error(app, extra.empty() ? "no command" : unknown_command(app, extra.front()));
    // A command that takes a command line of its own (station) has the words after it.
    if (!extra.empty() && !chosen_command(app)->get_prefix_command())
        return usage_error(app, "unexpected argument " + extra.front());
    install_interrupt_handlers();
    return (*run)();
}

}  // namespace kadexa::cli
