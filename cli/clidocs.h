#pragma once

#include <string>

namespace CLI {
class App;
}

// The manual page kelvarion-cli(1), built from the same texts as --help.
std::string manPage(CLI::App &app, const std::string &version);

// A bash completion script offering the subcommands and their options.
std::string bashCompletion(CLI::App &app);
