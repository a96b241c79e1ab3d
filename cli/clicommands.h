#pragma once

#include <map>
#include <optional>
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
    std::string subcommand; // keys: list, forget, clear
    bool json = false;
    bool csv = false;
    std::string filter;
    bool verbose = false;
    std::string serial;
    std::string keyFile;
    std::string hexKeyFile;
    bool saveKey = false;
    bool noPrompt = false;
    bool yes = false;
    bool dryRun = false;
    std::string file; // firmware file, new key file or plan
    // network: option name -> value, only those given
    std::map<std::string, std::string> network;
    std::vector<std::string> sets;
    std::vector<int> sendEmpty;
    // --address: searched by unicast in this run, beside the remembered ones
    std::vector<std::string> addresses;
    std::string searchEntry; // search-addresses add/remove
    bool force = false;      // network, apply: an address another device uses
};

void addCommands(CLI::App &cli, CliOptions &options);
int runCommand(QCoreApplication &app, const CliOptions &options);
