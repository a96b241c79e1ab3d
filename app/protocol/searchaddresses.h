#pragma once

#include "ipv4address.h"

#include <QList>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <vector>

// Addresses a scan asks by unicast besides its interface searches, for
// devices that broadcast and multicast cannot reach (another routed
// subnet). The user writes each entry as one address (198.19.5.7), a range
// (198.19.5.1-198.19.5.254) or a CIDR block (198.19.5.0/24).

// One entry holds at most a /16: a typing slip such as /8 would otherwise
// send sixteen million requests.
inline constexpr quint32 kMaxSearchEntryAddresses = 65536;
// The whole list holds no more than one entry may: every entry allowed on
// its own is allowed as the list, and a scan still ends within about a
// minute of sending at the unicast search's pace (1,000 a second). Two
// hundred /16 entries were thirteen million addresses, hours of sending.
inline constexpr quint64 kMaxSearchAddresses = kMaxSearchEntryAddresses;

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

// How many addresses the entries name, entry by entry and without listing
// them: an address named by two entries counts twice, so that the bound
// also holds the number of entries. Entries that do not parse count none.
quint64 searchAddressCount(const QStringList &entries);

// Every address of the entries in their order, each once, held as runs of
// consecutive addresses: a /16 is one run, never 65,534 list items. Entries
// that do not parse are skipped; callers refuse them before they get here.
class SearchTargets
{
public:
    SearchTargets() = default;
    explicit SearchTargets(const QStringList &entries);

    quint64 size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    // The address sent at this position; index below size().
    Ipv4Address at(quint64 index) const;
    // The position the address is sent at; nothing for one not searched.
    std::optional<quint64> indexOf(Ipv4Address address) const;

private:
    struct Run
    {
        quint32 first;
        quint32 last;
        quint64 start; // the position of `first`
    };

    std::vector<Run> m_runs; // in sending order, none overlapping another
    std::vector<quint32> m_byAddress; // indices into m_runs, by first address
    quint64 m_size = 0;
};
