// The shared options of kadexa-cli and the bash completion written from the tables.
#include "cli/cli_completion.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace kadexa::cli {

namespace {

constexpr CommonOption kCommonOptions[] = {
    {"--port", "PATH", "", "probe only this serial port"},
    {"--edition", "N", "0 1 2 3 4", "edition 0..4 (default 2, the customer file manager)"},
    {"--lang", "N", "0 1 2 3",
     "language 0 English, 1 Traditional Chinese, 2 Simplified Chinese, 3 Japanese"},
    {"--verbose", "", "", "print the operation log on stderr"},
    {"--help", "", "", "print this help"},
};

bool all_of(const std::string& text, int (*test)(int)) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [test](unsigned char c) {
        return test(c) != 0 || c == '-';
    });
}

// Names from the tables go into a shell script: only plain names are let through.
bool plain_name(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) {
        return std::isalnum(c) != 0 || c == '-' || c == '_';
    });
}

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& n : names) {
        if (!plain_name(n)) continue;
        if (!text.empty()) text += ' ';
        text += n;
    }
    return text;
}

}  // namespace

std::span<const CommonOption> common_options() {
    return kCommonOptions;
}

UsageWords usage_words(const std::string& usage) {
    std::vector<std::string> tokens;
    std::string token;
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

void print_bash_completion(std::FILE* out, const std::vector<std::span<const Command>>& tables) {
    std::vector<std::string> commands, common, valued;
    std::string value_cases;
    for (const CommonOption& o : common_options()) {
        common.push_back(o.name);
        if (!*o.value) continue;
        valued.push_back(o.name);
        value_cases += std::string("        ") + o.name + ") COMPREPLY=($(compgen " +
                       (*o.choices ? std::string("-W \"") + o.choices + "\"" : "-f") +
                       " -- \"$cur\")); return ;;\n";
    }
    std::string command_cases;
    for (const auto& table : tables)
        for (const Command& c : table) {
            if (!plain_name(c.name)) continue;
            commands.push_back(c.name);
            const UsageWords words = usage_words(c.usage);
            valued.insert(valued.end(), words.valued.begin(), words.valued.end());
            command_cases += std::string("        ") + c.name + ") words=\"" + joined(words.words) +
                             "\" options=\"" + joined(words.options) + "\" ;;\n";
        }
    std::sort(valued.begin(), valued.end());
    valued.erase(std::unique(valued.begin(), valued.end()), valued.end());
    std::string valued_pattern;
    for (const std::string& v : valued)
        if (plain_name(v)) valued_pattern += (valued_pattern.empty() ? "" : "|") + v;

    std::fprintf(
        out,
        "# bash completion for kadexa-cli, written by \"kadexa-cli --completion bash\"\n"
        "_kadexa_cli() {\n"
        "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
        "    local common=\"%s\"\n"
        "    case $prev in\n"
        "%s"
        "        --completion) COMPREPLY=($(compgen -W \"bash\" -- \"$cur\")); return ;;\n"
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
