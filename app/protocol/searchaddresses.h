#pragma once

#include "ipv4address.h"

#include <QList>
#include <QStringList>
#include <QStringView>

#include <optional>

// Addresses a scan asks by unicast besides its interface searches, for
// devices that broadcast and multicast cannot reach (another routed
// subnet). The user writes each entry as one address (198.19.5.7), a range
// (198.19.5.1-198.19.5.254) or a CIDR block (198.19.5.0/24).

// One entry holds at most a /16: a typing slip such as /8 would otherwise
// send sixteen million requests.
inline constexpr quint32 kMaxSearchEntryAddresses = 65536;

enum class SearchEntryProblem {
    none,
    malformed,   // not one of the three forms
    notUnicast,  // 0.x.x.x, multicast, reserved or the limited broadcast
    reversed,    // a range whose end lies before its start
    tooLarge,    // more than a /16
};

// An inclusive run of addresses.
struct SearchBlock
{
    Ipv4Address first;
    Ipv4Address last;

    quint32 count() const { return last.value - first.value + 1; }
    friend bool operator==(const SearchBlock &, const SearchBlock &) = default;
};

struct SearchEntry
{
    std::optional<SearchBlock> block;
    SearchEntryProblem problem = SearchEntryProblem::none;
};

// Spaces around the entry and around "-" and "/" are allowed. A CIDR block
// of /30 or wider leaves out its network and broadcast addresses, which
// belong to no device.
SearchEntry parseSearchEntry(QStringView text);

// Every address of the entries in their order, each once. Entries that do
// not parse are skipped; callers refuse them before they get here.
QList<Ipv4Address> expandSearchEntries(const QStringList &entries);
