#pragma once

#include "clicommand.h"

#include <string>
#include <vector>

class CliSession;

// --address ENTRY, repeatable: searched by unicast in this run only.
void addAddressOption(CLI::App *command, std::vector<std::string> &addresses);

// Checks every --address, and all of them with the remembered list, before
// anything is sent and hands them to the session; false (with the reason
// printed) when one is refused, or all together are too many.
bool useAddressOptions(CliSession &session, const std::vector<std::string> &addresses);
