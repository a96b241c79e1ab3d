#pragma once

#include "clicommand.h"

class QCoreApplication;

// Every subcommand of the tool, with the common options accepted before and
// after the subcommand's name alike.
void addCommands(CommandLine &line);

// Runs the chosen command on the application's event loop; its exit code.
int runCommand(QCoreApplication &app, CommandLine &line);
