#pragma once

#include <QStringList>

#include <string>
#include <vector>

class QCoreApplication;
namespace CLI {
class App;
}

// Exit codes scripts can rely on.
inline constexpr int kExitDone = 0;
inline constexpr int kExitRefused = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitNotFound = 3;
inline constexpr int kExitKeyRequired = 4;

struct CliOptions
{
    std::string command;
    bool json = false;
    bool csv = false;
    std::string filter;
    bool verbose = false;
};

void addCommands(CLI::App &cli, CliOptions &options);
int runCommand(QCoreApplication &app, const CliOptions &options);
