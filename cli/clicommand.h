#pragma once

#include <CLI/CLI.hpp>

#include <qcoro/qcorotask.h>

#include <memory>
#include <string>
#include <vector>

class CliSession;

// Exit codes scripts can rely on.
inline constexpr int kExitDone = 0;
inline constexpr int kExitRefused = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitNotFound = 3;
inline constexpr int kExitKeyRequired = 4;

// The options every command takes: where a key comes from and how talkative
// the run is.
struct CommonOptions
{
    bool verbose = false;
    // Only what went wrong, and the data a command is run for.
    bool quiet = false;
    // --json before the subcommand, for the commands that have it.
    bool json = false;
    std::string keyFile;
    std::string hexKeyFile;
    bool saveKey = false;
    bool noPrompt = false;
    // --address on scan, apply and the device commands: searched by unicast
    // in this run, beside the remembered search addresses
    std::vector<std::string> addresses;
};

// One subcommand with its own options, which the parser writes into.
class CliCommand
{
public:
    virtual ~CliCommand() = default;
    virtual QCoro::Task<int> run(CliSession &session) = 0;
    // --json given before the command's name: false for a command that has
    // no JSON output (or was asked for another form).
    virtual bool takeJson() { return false; }
};

// The parsed command line: the common options and the command chosen.
struct CommandLine
{
    explicit CommandLine(CLI::App &app) : app(app) {}

    CLI::App &app;
    CommonOptions common;
    std::vector<std::unique_ptr<CliCommand>> commands;
    CliCommand *chosen = nullptr;

    // Registers `command` as subcommand `name` of `parent` (the tool itself
    // when null); choosing it makes it the one that runs.
    CLI::App *add(std::unique_ptr<CliCommand> command, const std::string &name,
                  const std::string &description, const std::string &examples,
                  CLI::App *parent = nullptr);
};

// Each family of commands adds its subcommands.
void addReadCommands(CommandLine &line);
void addNetworkCommands(CommandLine &line);
void addApplyCommand(CommandLine &line);
void addParamsCommand(CommandLine &line);
void addChangeKeyCommand(CommandLine &line);
void addRestartCommands(CommandLine &line);
void addFirmwareCommand(CommandLine &line);
void addKeysCommands(CommandLine &line);
void addSearchAddressesCommands(CommandLine &line);
void addBackupCommands(CommandLine &line);
void addHistoryCommand(CommandLine &line);
