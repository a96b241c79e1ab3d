// kelvarion-cli: the device operations of the desktop application for
// scripts and shells, over the same controllers and repository.
#include "clicommands.h"

#include <CLI/CLI.hpp>

#include <QCoreApplication>

#include <iostream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kelvarion"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KELVARION_VERSION));

    CLI::App cli{"Find and look after the gateways on the local network.", "kelvarion-cli"};
    cli.require_subcommand(1);
    cli.set_version_flag("--version", KELVARION_VERSION);
    CommandLine line(cli);
    addCommands(line);

    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError &e) {
        const int code = cli.exit(e);
        return code == 0 ? 0 : kExitUsage;
    }
    return runCommand(app, line);
}
