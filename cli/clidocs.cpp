/*
 * Builds the man page and the bash completion script from the CLI::App tree, so commands and
 * options need no second list for either. manPage() passes the tool's help through roffText(),
 * lets commandSections() walk the subcommands and then appends hand-written sections. Those must
 * not go through roffText(), since their backslashes are roff already. bashCompletion() walks the
 * same tree with commandNames() and completionCases() and sets both results into a fixed script.
 * Nothing is kept between calls: the output covers what app holds at that moment, so the commands
 * must be added first.
 */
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
    // getline drops the line end and the loop puts one back, so the result ends in a newline even
    // if the text did not. Callers rely on that to append a request such as .fi directly. Empty
    // text gives an empty result.
    while (std::getline(in, line)) {
        std::string escaped;
        for (char c : line) {
            // \e prints a backslash. \- prints a plain minus, where a bare dash may come out as a
            // typographic hyphen that no shell accepts in a copied option: --key-file becomes
            // \-\-key\-file.
            if (c == '\\')
                escaped += "\\e";
            else if (c == '-')
                escaped += "\\-";
            else
                escaped += c;
        }
        // \& prints nothing but takes the first column, so a line such as ".prom" stays text
        // instead of being read as a request.
        if (!escaped.empty() && (escaped[0] == '.' || escaped[0] == '\''))
            escaped = "\\&" + escaped;
        out += escaped + '\n';
    }
    return out;
}

std::vector<CLI::App *> commandsOf(CLI::App &app)
{
    // CLI11 keeps option groups as subcommands without a name; the filter leaves them out here,
    // and optionNames() picks them up. Giving a filter also makes get_subcommands() look at every
    // registered subcommand, where the call without arguments returns those a parse has found.
    return app.get_subcommands([](CLI::App *sub) { return !sub->get_name().empty(); });
}

// The options of a command, those in its option groups included.
std::vector<std::string> optionNames(CLI::App &app)
{
    std::vector<std::string> names;
    for (const CLI::Option *option : app.get_options()) {
        // An option with an empty group is one CLI11 hides from the help, so the completion does
        // not offer it either.
        if (option->get_group().empty())
            continue;
        // CLI11 stores long names without their dashes. An option declared as -q,--quiet gives
        // --quiet; a positional argument or an option with just a short name adds nothing.
        for (const std::string &name : option->get_lnames())
            names.push_back("--" + name);
    }
    // A group may hold further groups, hence the recursion; the options of a group follow those of
    // the command itself.
    for (CLI::App *group : app.get_subcommands([](CLI::App *sub) { return sub->get_name().empty(); })) {
        for (const std::string &name : optionNames(*group))
            names.push_back(name);
    }
    return names;
}

// Each command's help as --help shows it, its usage line naming the whole
// way to it ("kelvarion-cli keys forget [OPTIONS] SERIAL").
void commandSections(CLI::App &app, const std::string &path, std::string &out)
{
    for (CLI::App *sub : commandsOf(app)) {
        const std::string name = path + " " + sub->get_name();
        // The heading drops the program's name, which is everything up to the first blank:
        // "kelvarion-cli keys forget" leaves "keys forget". The program's name must therefore hold
        // no blank. The newline that ends the .SS request comes from roffText().
        out += ".SS " + roffText(name.substr(name.find(' ') + 1));
        // help() adds the command's own name to the prefix it is given, so it gets path and not
        // name; with name the usage line would say "forget" twice. .nf keeps the help's columns as
        // they are, and .fi turns filling on again for the next section.
        out += ".nf\n" + roffText(sub->help(path)) + ".fi\n";
        // Going down before the next sibling puts nested commands right behind their parent.
        commandSections(*sub, name, out);
    }
}

// The sections that --help has no room for. Roff as written: no line may
// start with a dot or a quote unless it is a request.
const char *const kFilesSection =
    ".SH FILES\n"
    "Per-user files live in \\fI$XDG_CONFIG_HOME/kelvarion/\\fR "
    "(\\fI~/.config/kelvarion/\\fR when it is not set; "
    "\\fI%APPDATA%\\eKelvarion\\e\\fR on Windows).\n"
    ".TP\n.I settings.ini\n"
    "The default keys of the device families that ship with one "
    "(\\fB[defaultKeys]\\fR \\fBa=\\fR and \\fBb=\\fR, 32 hexadecimal digits each), "
    "the search addresses (\\fB[search] addresses=\\fR, kept by \\fBsearch\\-addresses\\fR) "
    "and the window's list order and watch.\n"
    ".TP\n.I keys.ini\n"
    "The key store: one entry per serial number, each encrypted for the user "
    "(AES\\-256\\-GCM under a master key; DPAPI on Windows).\n"
    ".TP\n.I master.key\n"
    "The master key, readable by its owner only, where no Secret Service answers. "
    "Once the Secret Service holds it, the file is removed and "
    "\\fImaster\\-key\\-in\\-secret\\-service\\fR marks the folder. Not used on Windows.\n"
    ".TP\n.I changes.log\n"
    "The change log: one JSON object per line for every write either tool made to a device "
    "(see CHANGE LOG). At 2 MiB it is renamed \\fIchanges.log.1\\fR, replacing the one "
    "before.\n";

// .BR sets its arguments in bold and roman by turns, so the quoted commas between the variable
// names are arguments of their own and come out roman. Adding a variable takes another quoted
// comma, or the fonts swap from there on.
const char *const kEnvironmentSection =
    ".SH ENVIRONMENT\n"
    ".TP\n.B KELVARION_KEY\n"
    "A device's key as text, when neither \\fB\\-\\-key\\-file\\fR nor "
    "\\fB\\-\\-hex\\-key\\-file\\fR is given.\n"
    ".TP\n.B KELVARION_HEX_KEY\n"
    "A device's key as 32, 48 or 64 hexadecimal digits, after \\fBKELVARION_KEY\\fR.\n"
    ".TP\n.B XDG_CONFIG_HOME\n"
    "Where the per-user folder lies (see FILES).\n"
    ".TP\n.BR LC_ALL \", \" LC_MESSAGES \", \" LANG \", \" LANGUAGE\n"
    "The language of the messages: German for a German locale, English otherwise "
    "(\\fBLC_ALL=C\\fR gives English).\n";

// Statuses 0 to 4 are the kExit constants of clicommand.h written out by hand, so the two must
// change together. 130 and 143 follow the shell's habit of 128 plus the signal number: SIGINT is
// 2, SIGTERM is 15.
const char *const kExitSection =
    ".SH EXIT STATUS\n"
    ".TP\n0\nDone.\n"
    ".TP\n1\nThe device refused or did not answer, a row of a plan failed, a key could not be "
    "saved, or the key store could not be read or changed.\n"
    ".TP\n2\nUsage or validation error: nothing was changed, and nothing was sent to a device "
    "but the scan and the reads that judged the values.\n"
    ".TP\n3\nDevice not found.\n"
    ".TP\n4\nA key is required but none is available.\n"
    ".TP\n130, 143\n\\fBfirmware\\fR, \\fBrestart\\fR or \\fBfactory\\-reset\\fR stopped by "
    "SIGINT (Ctrl+C) or SIGTERM: an upload ends after the block in flight and the device may wait "
    "in its bootloader; the command that retries is printed.\n";

// Escaped twice by hand: HUB3\\-000101 in the source is HUB3\-000101 in roff and HUB3-000101 on
// the page. Each \\fB or \\fI needs its \\fR, or the font runs on into the text behind it.
const char *const kManySection =
    ".SH SEVERAL DEVICES\n"
    "\\fBfirmware\\fR, \\fBrestart\\fR and \\fBfactory\\-reset\\fR take serial numbers separated by "
    "commas (\\fBfirmware HUB3\\-000101,HUB3\\-000102 update.orvu\\fR) or \\fB\\-\\-type TYPE\\fR, every "
    "listed device of that type (\\fBfirmware \\-\\-type Orvu\\-Hub3 update.orvu\\fR). The firmware file "
    "is checked once before any device is touched; \\fB\\-\\-parallel N\\fR devices (8, at most 64) are "
    "worked on at a time. One line per device as it ends (updated, restarted, reset, skipped, "
    "failed with its reason), a progress bar on a terminal, then a summary; exit status 1 when any "
    "device failed. A JSON firmware file names its version: devices already at it are skipped "
    "unless \\fB\\-\\-force\\fR. A factory reset of several devices is confirmed on a terminal or with "
    "\\fB\\-\\-yes\\fR. \\fB\\-\\-json\\fR prints an array of objects with \\fBserialNumber\\fR, "
    "\\fBdeviceType\\fR, \\fBoutcome\\fR, \\fBreason\\fR and \\fBinBootloader\\fR.\n";

// The sample stands between .nf and .fi because filling would join its rows. Its second row has
// four semicolons in a row, which leave ip, mask and gateway empty and put the name in the fifth
// column, dns-name; by the rule above it, only that field changes.
const char *const kPlanSection =
    ".SH PLAN FILES\n"
    "\\fBapply\\fR reads a CSV file of at most 4 MiB: a header row, then one row per device. "
    "Cells are separated by commas or, as many spreadsheets write them, semicolons; a cell in "
    "double quotes may hold either, and \\fB\"\"\\fR stands for a quote. A byte order mark "
    "is skipped.\n"
    ".PP\n"
    "The header names \\fBserial\\fR and any of \\fBip\\fR, \\fBmask\\fR, "
    "\\fBgateway\\fR, \\fBdns1\\fR, \\fBdns2\\fR, \\fBdhcp\\fR, \\fBautoip\\fR, "
    "\\fBencryption\\fR and \\fBdns\\-name\\fR, in any letter case. An empty cell leaves "
    "that field as the device has it; switches take \\fBon\\fR or \\fBoff\\fR "
    "(also true, false, yes, no, 1, 0).\n"
    ".PP\n"
    "The whole plan is checked before anything is sent: a column named twice, an unknown "
    "column, a serial number or an address given to two rows, and values wrong on their own "
    "(a mask with holes, a multicast address) refuse it with exit status 2. Values wrong for "
    "one device (its subnet's broadcast address, a gateway outside its subnet) fail that row.\n"
    ".PP\n.nf\n"
    "serial;ip;mask;gateway;dns\\-name\n"
    "HUB3\\-000101;198.18.0.50;255.255.0.0;198.18.0.1;hub\\-hall\n"
    "TILE\\-000202;;;;tile\\-lobby\n"
    ".fi\n";

// The sample has three output lines but more literals than that: a line ends where the \n is, not
// where the literal does. The changed line shows the new address and version in its columns and
// the old and new pairs behind them.
const char *const kWatchSection =
    ".SH WATCH OUTPUT\n"
    "\\fBscan \\-\\-watch\\fR prints one line per device that appears, disappears, or "
    "changes its address or version, as soon as a complete scan finds it. Each line starts "
    "with the time that scan completed (local time with its offset from UTC):\n"
    ".PP\n.nf\n"
    "2024\\-05\\-01T12:00:03+02:00 appeared HUB3\\-000101 Orvu\\-Hub3 3.1.4 198.18.0.11\n"
    "2024\\-05\\-01T12:00:33+02:00 changed TILE\\-000202 Orvu\\-Tile 1.0.8 198.18.0.23 "
    "address 198.18.0.21 \\-> 198.18.0.23, version 1.0.7 \\-> 1.0.8\n"
    "2024\\-05\\-01T12:01:03+02:00 disappeared SENSOR\\-000404 Orvu\\-Sensor 0.9.1 "
    "198.18.0.41\n"
    ".fi\n.PP\n"
    "With \\fB\\-\\-json\\fR each line is one object: the members of "
    "\\fBscan \\-\\-json\\fR without the conflict members, \\fBevent\\fR "
    "(appeared, disappeared, changed), \\fBtime\\fR, and for a change \\fBprevious\\fR "
    "with the earlier values of what changed. Ctrl+C or SIGTERM ends the watch with status 0; "
    "a scan cut short prints nothing.\n";

// The sample timestamp agrees with the watch sample: 1714557603 is 10:00:03 UTC, the
// 12:00:03+02:00 of the first line there. \\fIFILE\\fR\\fB.prom\\fR changes font inside one word,
// so no blank may come between the two parts.
const char *const kMetricsSection =
    ".SH METRICS\n"
    "\\fBscan \\-\\-watch \\-\\-metrics\\fR \\fIFILE\\fR\\fB.prom\\fR writes, after every scan, "
    "Prometheus's text format into \\fIFILE\\fR for node_exporter's textfile collector: into "
    "a temporary file in the same folder, then renamed over \\fIFILE\\fR, so a reader never "
    "sees half a file. A folder that cannot be written is refused with status 2 before the "
    "first scan. Per device, labelled with its serial number: \\fBkelvarion_device_up\\fR "
    "(1 answering, 0 gone until the watch forgets it), "
    "\\fBkelvarion_device_last_seen_timestamp_seconds\\fR, \\fBkelvarion_device_info\\fR "
    "(type, version and address as labels, always 1) and \\fBkelvarion_device_ip_conflict\\fR; "
    "then \\fBkelvarion_devices\\fR, \\fBkelvarion_scan_duration_seconds\\fR, "
    "\\fBkelvarion_scan_timestamp_seconds\\fR and \\fBkelvarion_scan_cut_short\\fR. A "
    "scan cut short changes no device's values. Backslashes, double quotes and line breaks "
    "in a device's texts are escaped as the format requires.\n"
    ".PP\n.nf\n"
    "kelvarion_device_up{serial=\"HUB3\\-000101\"} 1\n"
    "kelvarion_device_up{serial=\"SENSOR\\-000404\"} 0\n"
    "kelvarion_device_info{serial=\"HUB3\\-000101\",type=\"Orvu\\-Hub3\",version=\"3.1.4\","
    "ip=\"198.18.0.11\"} 1\n"
    "kelvarion_scan_timestamp_seconds 1714557603.042\n"
    ".fi\n";
// Nothing derives the member names or the format number 1 from the code that writes and reads
// these files, so a change there has to be repeated here by hand.
const char *const kBackupSection =
    ".SH BACKUP FILES\n"
    "\\fBbackup\\fR writes one JSON document per device, whole or not at all: "
    "\\fBformatVersion\\fR (1), \\fBtoolVersion\\fR, \\fBtime\\fR, "
    "\\fBdeviceType\\fR, \\fBserialNumber\\fR, \\fBfirmwareVersion\\fR, "
    "\\fBnetwork\\fR with every field of the network configuration, and "
    "\\fBparameters\\fR, each with \\fBid\\fR, \\fBname\\fR, \\fBdataType\\fR, "
    "\\fBmaxLength\\fR (\\-1 for none) and \\fBvalue\\fR. An encrypted (stringenc) "
    "parameter cannot be read back from a device: it has \\fB\"secret\": true\\fR and no "
    "value, and \\fBrestore\\fR writes it only when \\fB\\-\\-secret\\fR or "
    "\\fB\\-\\-secret\\-file\\fR gives it. No key is ever written.\n"
    ".PP\n"
    "\\fBrestore\\fR checks the whole file first; a damaged one is refused with exit status 2 "
    "naming the member (\\fBnetwork.subnetMask\\fR, \\fBparameters[3].value\\fR) and "
    "nothing is sent. It then reads the device, prints \\fIcurrent \\-> planned\\fR for "
    "each field that differs and writes only those: the parameters, then the network settings "
    "with the checks of \\fBnetwork\\fR. A backup of another device type is refused unless "
    "\\fB\\-\\-force\\fR; a parameter the device lacks, has with another data type or "
    "cannot hold at its length is listed and skipped.\n";

// One filled paragraph: the literals join without a line end, so each needs a blank before its
// closing quote or two words run together. The heading is referred to by name in the FILES
// section.
const char *const kChangeLogSection =
    ".SH CHANGE LOG\n"
    "Every write either tool makes (network settings, parameters, key change, restart, "
    "factory reset, firmware, restore) appends one line to \\fIchanges.log\\fR once it has "
    "ended: \\fBtime\\fR, \\fBuser\\fR, \\fBprogram\\fR, \\fBdeviceType\\fR, "
    "\\fBserialNumber\\fR, \\fBoperation\\fR, \\fBchanges\\fR (each setting or "
    "parameter with \\fBold\\fR, where it was read, and \\fBnew\\fR), \\fBfile\\fR for "
    "firmware and restore, and \\fBoutcome\\fR (succeeded, failed, partial). An encrypted "
    "parameter is named with \\fB\"secret\": true\\fR and no value; a key is never "
    "written. Each line is one write to a file opened for appending, so lines of two "
    "programs running at once never mix. \\fBhistory\\fR prints it.\n";

// Without filling, each \n ends one command; a command spread over two literals has it at the end
// of the second alone. The dashes are escaped so that a command copied from the page works.
const char *const kExamplesSection =
    ".SH EXAMPLES\n"
    ".nf\n"
    "kelvarion\\-cli scan\n"
    "kelvarion\\-cli \\-\\-json scan \\-\\-filter hub\n"
    "kelvarion\\-cli scan \\-\\-address 198.19.5.0/24 \\-\\-timeout 10\n"
    "kelvarion\\-cli scan \\-\\-watch 60 \\-\\-metrics "
    "/var/lib/prometheus/node\\-exporter/kelvarion.prom\n"
    "kelvarion\\-cli info hub3\\-000101\n"
    "kelvarion\\-cli network HUB3\\-000101 \\-\\-ip 198.18.0.50 \\-\\-key\\-file key.txt\n"
    "kelvarion\\-cli params HUB3\\-000101 \\-\\-secret\\-file 6=wlan.txt "
    "\\-\\-key\\-file key.txt \\-\\-save\\-key\n"
    "kelvarion\\-cli apply site.csv \\-\\-dry\\-run\n"
    "kelvarion\\-cli backup \\-\\-all \\-d /var/backups/kelvarion \\-\\-key\\-file key.txt\n"
    "kelvarion\\-cli restore HUB3\\-000109 hub3.json \\-\\-dry\\-run\n"
    "kelvarion\\-cli history HUB3\\-000101 \\-\\-since 7d\n"
    "kelvarion\\-cli \\-q firmware HUB3\\-000101 update.orvu\n"
    "kelvarion\\-cli firmware \\-\\-type Orvu\\-Hub3 \\-\\-parallel 16 update.orvu\n"
    "kelvarion\\-cli factory\\-reset TILE\\-000202,TILE\\-000203 \\-\\-yes\n"
    "kelvarion\\-cli keys forget HUB3\\-000101\n"
    ".fi\n";

std::string join(const std::vector<std::string> &words)
{
    std::string out;
    // The blank goes before each word but the first, so the list has none at either end: "scan"
    // and "info" give "scan info".
    for (const std::string &w : words)
        out += (out.empty() ? "" : " ") + w;
    return out;
}

// Writes one arm of the script's case statement for a command and then, by recursion, one for each
// command below it. path is the way to the command without the program's name, because the script
// collects its words from the one after the program.
void completionCases(CLI::App &app, const std::string &path, std::string &out)
{
    std::vector<std::string> words = optionNames(app);
    for (CLI::App *sub : commandsOf(app))
        words.push_back(sub->get_name());
    words.push_back("--help");
    // The quotes make a path with a blank, such as "keys forget", a single pattern. Names go in
    // unescaped, so a command or option name must hold no quote, dollar sign, backquote or blank.
    out += "    \"" + path + "\") words=\"" + join(words) + "\" ;;\n";
    // The script joins command words with one blank and none in front. Without the test for an
    // empty path the top commands would be written as " scan", which never matches.
    for (CLI::App *sub : commandsOf(app))
        completionCases(*sub, path.empty() ? sub->get_name() : path + " " + sub->get_name(), out);
}

// Gathers the names of all levels into one flat list, by which the script tells command words from
// options and arguments. A name used under two parents is listed twice, which does no harm to a
// search.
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
    // version stands between the quotes of a .TH argument without passing through roffText(), so
    // it must hold no double quote or backslash.
    std::string out = ".TH KELVARION\\-CLI 1 \"\" \"kelvarion-cli " + version + "\" \"User Commands\"\n";
    // The form "name \- description" is what whatis and apropos look for. roffText() ends the
    // description's line, so the .SH after it starts a new one.
    out += ".SH NAME\nkelvarion\\-cli \\- " + roffText(app.get_description());
    out += ".SH SYNOPSIS\n.B kelvarion\\-cli\n[\\fIOPTIONS\\fR] \\fICOMMAND\\fR [\\fIARGUMENTS\\fR]\n";
    out += ".SH DESCRIPTION\n.nf\n" + roffText(app.help()) + ".fi\n";
    out += ".SH COMMANDS\n";
    commandSections(app, "kelvarion-cli", out);
    out += ".SH KEYS\n"
           "A device's key comes from \\fB\\-\\-key\\-file\\fR (text) or \\fB\\-\\-hex\\-key\\-file\\fR, "
           "the environment variables \\fBKELVARION_KEY\\fR or \\fBKELVARION_HEX_KEY\\fR, or a prompt "
           "on the terminal; never from the command line. A key given as text is used as written, "
           "spaces included, and holds no control characters; the same rule holds for the new key "
           "of \\fBchange\\-key\\fR. Key and secret files are read to their first line, which "
           "may be at most 4096 bytes long.\n";
    // The order here is the order on the page. Each section ends in a newline, which a new one
    // must do too, or the next .SH would be printed as text.
    out += kFilesSection;
    out += kEnvironmentSection;
    out += kExitSection;
    out += kManySection;
    out += kPlanSection;
    out += kWatchSection;
    out += kMetricsSection;
    out += kBackupSection;
    out += kChangeLogSection;
    out += kExamplesSection;
    return out;
}

// The script rebuilds the command path from the words before the cursor, and the arm for that path
// sets the words to offer. For "-q keys forget" it skips -q, which is no command name, and arrives
// at "keys forget". A path without an arm offers nothing. For firmware and apply, file names are
// added unless the current word starts with a dash.
std::string bashCompletion(CLI::App &app)
{
    std::vector<std::string> names;
    commandNames(app, names);
    std::string cases;
    completionCases(app, "", cases);
    // With --dhcp=o split into three words, prev is "=", so the word before it is taken and on and
    // off are offered. With --secret-file 6=se, the option lies three words back, and
    // --secret-file-value is a marker used inside the script to ask for files. Unsplit, 6=se is
    // cut at the "=", and -P puts "6=" back before each file found. The arm for --secret-file must
    // stay ahead of --*file, which matches it too, as case takes the first match. The blanks
    // around $word keep "key" from matching "keys".
    std::string out =
        "# bash completion for kelvarion-cli\n"
        "_kelvarion_cli()\n"
        "{\n"
        "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
        "    local path=\"\" word words i id\n"
        "    # \"--dhcp=o\" and \"6=se\" arrive split at the = where bash breaks words there.\n"
        "    if [[ $prev == = ]]; then\n"
        "        prev=${COMP_WORDS[COMP_CWORD-2]}\n"
        "        [[ ${COMP_WORDS[COMP_CWORD-3]} == --secret-file ]] && prev=--secret-file-value\n"
        "    fi\n"
        "    case $prev in\n"
        "        --dhcp|--autoip|--encryption) COMPREPLY=($(compgen -W \"on off\" -- \"$cur\")); return ;;\n"
        "        --secret-file-value) COMPREPLY=($(compgen -f -- \"$cur\")); return ;;\n"
        "        --secret-file)\n"
        "            # ID=FILE: a file once the id is there\n"
        "            if [[ $cur == *=* ]]; then\n"
        "                id=${cur%%=*}\n"
        "                COMPREPLY=($(compgen -f -P \"$id=\" -- \"${cur#*=}\"))\n"
        "            fi\n"
        "            return ;;\n"
        "        --*file|--plan|--metrics) COMPREPLY=($(compgen -f -- \"$cur\")); return ;;\n"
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
