#pragma once

#include "batchcontroller.h"
#include "clicommand.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>
#include <string>

class CliSession;

// The devices a command acts on, as given: one serial number (the command's
// single-device form), several separated by commas, or every listed device
// of a type. Positionals are given after the parser has run: with --type
// the first one is the command's next argument (FILE), not a SERIAL.
struct BatchTargets
{
    std::string serials;
    std::string type;
    int parallel = kDefaultParallel;
    bool json = false;
    double timeout = 0;
    CLI::Option *serialOption = nullptr;

    // Empty once a --type command took its one positional for FILE.
    bool serialsGiven() const { return !serials.empty(); }
    // More than one device, or a form only the batch has (--type, --json).
    bool isBatch() const;
};

// Adds SERIAL (a list allowed, not required with --type), --type, --parallel,
// --json, --address and --timeout to a command over devices.
void addBatchTargets(CommandLine &line, CLI::App *command, BatchTargets &targets,
                     const std::string &serialHelp);

// What to do to the chosen devices.
struct BatchRequest
{
    BatchKind kind = BatchKind::firmware;
    std::optional<FirmwareImage> firmware;
    QString firmwarePath; // as given, for the retry command
    bool force = false;   // firmware: also devices already at the version
    bool yes = false;     // factory reset: confirmed on the command line
};

// Finds the devices, asks for a factory reset's confirmation, runs the
// batch through the core's batch controller and prints one line per device
// as it ends, a progress bar on a terminal, and a summary (or a JSON array
// with --json). Ctrl+C or SIGTERM stops it between two requests; the exit
// code is then 128 + the signal's number. Otherwise 1 when any device failed.
QCoro::Task<int> runBatchCommand(CliSession &session, const BatchTargets &targets,
                                 BatchRequest request);

// A command line a shell reads back as the same words: each word that holds
// anything but plain characters is quoted.
QString shellCommand(const QStringList &words);

// The exit code for a command ended by a signal, as a shell reports one.
int exitCodeForSignal(int signalNumber);
