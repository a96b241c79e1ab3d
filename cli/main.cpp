// kelvarion-cli: the device operations of the desktop application for
// scripts and shells, over the same controllers and repository.
#include "clicommands.h"
#include "clidocs.h"

#include <CLI/CLI.hpp>

#include <QCoreApplication>

#include <fstream>
#include <iostream>
#include <string>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kelvarion"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KELVARION_VERSION));

    CLI::App cli{"Find and look after the gateways on the local network.", "kelvarion-cli"};
    cli.require_subcommand(1);
    cli.set_version_flag("--version", std::string("kelvarion-cli ") + KELVARION_VERSION);
    CommandLine line(cli);
    addCommands(line);

    // The build writes the manual page and the completion from the same
    // definitions as --help; not options for users, so not listed there.
    if (argc == 3) {
        const std::string what = argv[1];
        if (what == "--write-man-page" || what == "--write-bash-completion") {
            std::ofstream out(argv[2]);
            out << (what == "--write-man-page" ? manPage(cli, KELVARION_VERSION) : bashCompletion(cli));
            return out.good() ? 0 : 1;
        }
    }

    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError &e) {
        const int code = cli.exit(e);
        return code == 0 ? 0 : kExitUsage;
    }
    return runCommand(app, line);
}
