// The bash completion of kadexa-cli, written from its CLI11 app.
#include "cli/cli_completion.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>

#include "cli/cli_app.h"

namespace kadexa::cli {

namespace {

// Builds a bash completion script from the CLI11 app and prints it. Global options come from the
// app's option list, while each command's words and options are picked out of its usage text by
// usage_words. Both are gathered into shell case branches, then put into one fixed script. Names
// pass through plain_name on the way, since they land inside shell quotes and patterns.
bool all_of(const std::string& text, int (*test)(int)) {
    // A dash passes whatever the test says, so with islower "read-only" is accepted and "N" is
    // not. The unsigned char parameter keeps bytes above 127 from reaching the ctype functions as
    // negative values.
    return !text.empty() && std::all_of(text.begin(), text.end(), [test](unsigned char c) {
        return test(c) != 0 || c == '-';
    });
}

// Names from the command definitions go into a shell script: only plain names are let through.
bool plain_name(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) {
        return std::isalnum(c) != 0 || c == '-' || c == '_';
    });
}

// A name that is not plain is left out without a message: "a", "b c", "d" give "a d".
std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& n : names) {
        if (!plain_name(n)) continue;
        if (!text.empty()) text += ' ';
        text += n;
    }
    return text;
}

// The values to offer after an option: its choices ("{0,1,2}" as CLI11 describes a set), or
// none for a file name.
std::vector<std::string> offered_values(CLI::Option& option) {
    // CLI11 gives no validator count here, so the loop runs until get_validator throws; that is
    // its normal end for an option without a set.
    for (int i = 0;; ++i) {
        const CLI::Validator* v = nullptr;
        try {
            v = option.get_validator(i);
        } catch (const CLI::OptionNotFound&) {
            return {};
        }
        const std::string d = v->get_description();
        // A validator described in another way is passed over, and the next one is tried.
        if (d.size() < 2 || d.front() != '{' || d.back() != '}') continue;
        std::vector<std::string> words(1);
        // "{0,1,2}" loses its braces and splits at the commas into 0, 1 and 2.
        for (const char c : d.substr(1, d.size() - 2)) {
            if (c == ',')
                words.emplace_back();
            else
                words.back() += c;
        }
        return words;
    }
}

}  // namespace

// For "read|verify [--slot N] OUT.BIN" the words are read and verify, and --slot is both an option
// and valued. N and OUT.BIN only stand for arguments and are not offered.
UsageWords usage_words(const std::string& usage) {
    std::vector<std::string> tokens;
    std::string token;
    // The added space closes the last token, which would otherwise be lost.
    for (char c : usage + " ") {
        if (c == ' ' || c == '|' || c == '[' || c == ']') {
            if (!token.empty()) tokens.push_back(token);
            token.clear();
        } else {
            token += c;
        }
    }
    UsageWords out;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const std::string& t = tokens[i];
        if (t.rfind("--", 0) == 0) {
            out.options.push_back(t);
            // An option takes a value when the next token starts with a capital and has no dot, so
            // in "--force OUT.BIN" the file name is not taken as the value of --force.
            if (i + 1 < tokens.size() &&
                std::isupper(static_cast<unsigned char>(tokens[i + 1][0])) &&
                tokens[i + 1].find('.') == std::string::npos)
                out.valued.push_back(t);
        } else if (all_of(t, ::islower)) {
            out.words.push_back(t);
        }
    }
    return out;
}

void print_bash_completion(std::FILE* out, CLI::App& app) {
    std::vector<std::string> commands, common, valued;
    std::string value_cases;
    for (CLI::Option* o : app.get_options(std::function<bool(CLI::Option*)>{})) {
        if (o->get_lnames().empty()) continue;
        const std::string name = "--" + o->get_lnames().front();
        if (!plain_name(name)) continue;
        // Left out of the offered names only; the steps below still treat it like the other
        // options.
        if (name != "--completion") common.push_back(name);
        // Flags take no value and stop here, so the word after them is completed as usual.
        if (o->get_type_size_max() <= 0 || o->get_type_name().empty()) continue;
        valued.push_back(name);
        const std::string words = joined(offered_values(*o));
        // Without a set of choices, file names are offered.
        const std::string offered = words.empty() ? "-f" : "-W \"" + words + "\"";
        value_cases +=
            "        " + name + ") COMPREPLY=($(compgen " + offered + " -- \"$cur\")); return ;;\n";
    }
    std::string command_cases;
    // The empty filter selects all subcommands; called without an argument, CLI11 returns just the
    // parsed ones.
    for (CLI::App* c : app.get_subcommands(std::function<bool(CLI::App*)>{})) {
        if (!plain_name(c->get_name())) continue;
        commands.push_back(c->get_name());
        const UsageWords words = usage_words(usage_of(*c));
        // The valued options of all commands share one pattern, as the script must skip their
        // values before it knows the command.
        valued.insert(valued.end(), words.valued.begin(), words.valued.end());
        command_cases += "        " + c->get_name() + ") words=\"" + joined(words.words) +
                         "\" options=\"" + joined(words.options) + "\" ;;\n";
    }
    // unique removes only neighbours, so equal names must first be sorted together.
    std::sort(valued.begin(), valued.end());
    valued.erase(std::unique(valued.begin(), valued.end()), valued.end());
    std::string valued_pattern;
    for (const std::string& v : valued)
        if (plain_name(v)) valued_pattern += (valued_pattern.empty() ? "" : "|") + v;

    // The five %s take the arguments in order: global options, their value cases, valued options,
    // command names, command cases. In "--port X list" the script skips X and finds list as the
    // command. The pattern must not be empty, or the case branch would be a bash syntax error,
    // hence the "--port" fallback.
    std::fprintf(
        out,
        "# bash completion for kadexa-cli, written by \"kadexa-cli --completion bash\"\n"
        "_kadexa_cli() {\n"
        "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
        "    local common=\"%s\"\n"
        "    case $prev in\n"
        "%s"
        "    esac\n"
        "    local command=\"\" i\n"
        "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
        "        case ${COMP_WORDS[i]} in\n"
        "            %s) ((i++)) ;;\n"
        "            -*) ;;\n"
        "            *) command=${COMP_WORDS[i]}; break ;;\n"
        "        esac\n"
        "    done\n"
        "    if [[ -z $command ]]; then\n"
        "        COMPREPLY=($(compgen -W \"%s $common\" -- \"$cur\"))\n"
        "        return\n"
        "    fi\n"
        "    local words=\"\" options=\"\"\n"
        "    case $command in\n"
        "%s"
        "    esac\n"
        "    if [[ $cur == -* ]]; then\n"
        "        COMPREPLY=($(compgen -W \"$options $common\" -- \"$cur\"))\n"
        "    else\n"
        "        COMPREPLY=($(compgen -W \"$words\" -- \"$cur\") $(compgen -f -- \"$cur\"))\n"
        "    fi\n"
        "}\n"
        "complete -o filenames -F _kadexa_cli kadexa-cli\n",
        joined(common).c_str(), value_cases.c_str(),
        valued_pattern.empty() ? "--port" : valued_pattern.c_str(), joined(commands).c_str(),
        command_cases.c_str());
}

}  // namespace kadexa::cli
