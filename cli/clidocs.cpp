#include "clidocs.h"

#include <CLI/CLI.hpp>

#include <sstream>

namespace {
// Preformatted help text as roff: backslashes escaped, and no line may
// start with a control character.
std::string roffText(const std::string &text)
{
    std::istringstream in(text);
    std::string out;
    std::string line;
    while (std::getline(in, line)) {
        std::string escaped;
        for (char c : line) {
            if (c == '\\')
                escaped += "\\e";
            else if (c == '-')
                escaped += "\\-";
            else
                escaped += c;
        }
        if (!escaped.empty() && (escaped[0] == '.' || escaped[0] == '\''))
            escaped = "\\&" + escaped;
        out += escaped + '\n';
    }
    return out;
}

std::vector<CLI::App *> commandsOf(CLI::App &app)
{
    return app.get_subcommands([](CLI::App *sub) { return !sub->get_name().empty(); });
}

// The options of a command, those in its option groups included.
std::vector<std::string> optionNames(CLI::App &app)
{
    std::vector<std::string> names;
    for (const CLI::Option *option : app.get_options()) {
        if (option->get_group().empty())
            continue;
        for (const std::string &name : option->get_lnames())
            names.push_back("--" + name);
    }
    for (CLI::App *group : app.get_subcommands([](CLI::App *sub) { return sub->get_name().empty(); })) {
        for (const std::string &name : optionNames(*group))
            names.push_back(name);
    }
    return names;
}

void commandSections(CLI::App &app, const std::string &prefix, std::string &out)
{
    for (CLI::App *sub : commandsOf(app)) {
        const std::string name = prefix + sub->get_name();
        out += ".SS " + roffText(name);
        out += ".nf\n" + roffText(sub->help()) + ".fi\n";
        commandSections(*sub, name + " ", out);
    }
}

std::string join(const std::vector<std::string> &words)
{
    std::string out;
    for (const std::string &w : words)
        out += (out.empty() ? "" : " ") + w;
    return out;
}

void completionCases(CLI::App &app, const std::string &path, std::string &out)
{
    std::vector<std::string> words = optionNames(app);
    for (CLI::App *sub : commandsOf(app))
        words.push_back(sub->get_name());
    words.push_back("--help");
    out += "    \"" + path + "\") words=\"" + join(words) + "\" ;;\n";
    for (CLI::App *sub : commandsOf(app))
        completionCases(*sub, path.empty() ? sub->get_name() : path + " " + sub->get_name(), out);
}

void commandNames(CLI::App &app, std::vector<std::string> &names)
{
    for (CLI::App *sub : commandsOf(app)) {
        names.push_back(sub->get_name());
        commandNames(*sub, names);
    }
}
} // namespace

std::string manPage(CLI::App &app, const std::string &version)
{
    std::string out = ".TH KELVARION\\-CLI 1 \"\" \"kelvarion-cli " + version + "\" \"User Commands\"\n";
    out += ".SH NAME\nkelvarion\\-cli \\- " + roffText(app.get_description());
    out += ".SH SYNOPSIS\n.B kelvarion\\-cli\n[\\fIOPTIONS\\fR] \\fICOMMAND\\fR [\\fIARGUMENTS\\fR]\n";
    out += ".SH DESCRIPTION\n.nf\n" + roffText(app.help()) + ".fi\n";
    out += ".SH COMMANDS\n";
    commandSections(app, "", out);
    out += ".SH KEYS\n"
           "A device's key comes from \\fB\\-\\-key\\-file\\fR (text) or \\fB\\-\\-hex\\-key\\-file\\fR, "
           "the environment variables \\fBKELVARION_KEY\\fR or \\fBKELVARION_HEX_KEY\\fR, or a prompt "
           "on the terminal; never from the command line.\n";
    out += ".SH EXIT STATUS\n"
           ".TP\n0\ndone\n"
           ".TP\n1\nthe device refused or did not answer, or the key store could not be changed\n"
           ".TP\n2\nusage or validation error; nothing was sent\n"
           ".TP\n3\ndevice not found\n"
           ".TP\n4\nkey required but not available\n";
    return out;
}

std::string bashCompletion(CLI::App &app)
{
    std::vector<std::string> names;
    commandNames(app, names);
    std::string cases;
    completionCases(app, "", cases);
    std::string out =
        "# bash completion for kelvarion-cli\n"
        "_kelvarion_cli()\n"
        "{\n"
        "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
        "    local path=\"\" word words i\n"
        "    case $prev in\n"
        "        --*file|--plan) COMPREPLY=($(compgen -f -- \"$cur\")); return ;;\n"
        "    esac\n"
        "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
        "        word=${COMP_WORDS[i]}\n"
        "        case \" " + join(names) + " \" in\n"
        "            *\" $word \"*) path=${path:+$path }$word ;;\n"
        "        esac\n"
        "    done\n"
        "    case $path in\n" + cases +
        "    esac\n"
        "    COMPREPLY=($(compgen -W \"$words\" -- \"$cur\"))\n"
        "    case $path in\n"
        "        firmware|apply) [[ $cur != -* ]] && COMPREPLY+=($(compgen -f -- \"$cur\")) ;;\n"
        "    esac\n"
        "}\n"
        "complete -F _kelvarion_cli kelvarion-cli\n";
    return out;
}
