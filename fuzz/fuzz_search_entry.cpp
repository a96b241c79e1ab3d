// Search-address entries as the user writes them, one per line of the
// input, and the list they make together.
//
// Besides not crashing: an accepted entry is a run of device addresses of at
// most a /16; the list holds each address once, in the order the entries
// name them, and finds every address it sends at the position it sends it.

#include "fuzzcheck.h"

#include "searchaddresses.h"

#include <QSet>
#include <QStringList>

namespace {
bool isDeviceAddress(Ipv4Address address)
{
    return address.octet(0) != 0 && address.octet(0) < 224;
}

// Lists a small list address by address, the plain way, to hold the runs to.
QList<quint32> listed(const QStringList &lines)
{
    QList<quint32> addresses;
    QSet<quint32> seen;
    for (const QString &line : lines) {
        const SearchEntry entry = parseSearchEntry(line);
        if (!entry.block)
            continue;
        for (quint64 v = entry.block->first.value; v <= entry.block->last.value; ++v) {
            if (!seen.contains(quint32(v))) {
                seen.insert(quint32(v));
                addresses.append(quint32(v));
            }
        }
    }
    return addresses;
}

// Small enough to list whole at the fuzzer's pace.
constexpr quint64 kListedAtMost = 4096;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList lines = QString::fromUtf8(fuzzInput(data, size)).split(u'\n');
    quint64 count = 0;
    for (const QString &line : lines) {
        const SearchEntry entry = parseSearchEntry(line);
        FUZZ_CHECK(entry.block.has_value() == (entry.problem == SearchEntryProblem::none));
        if (!entry.block)
            continue;
        FUZZ_CHECK(entry.block->first.value <= entry.block->last.value);
        FUZZ_CHECK(entry.block->count() <= kMaxSearchEntryAddresses);
        FUZZ_CHECK(isDeviceAddress(entry.block->first) && isDeviceAddress(entry.block->last));
        count += entry.block->count();
    }
    FUZZ_CHECK(searchAddressCount(lines) == count);

    const SearchTargets targets(lines);
    FUZZ_CHECK(targets.size() <= count);
    FUZZ_CHECK(targets.isEmpty() == (count == 0));
    if (count <= kListedAtMost) {
        const QList<quint32> plain = listed(lines);
        FUZZ_CHECK(targets.size() == quint64(plain.size()));
        for (qsizetype i = 0; i < plain.size(); ++i) {
            FUZZ_CHECK(targets.at(quint64(i)).value == plain[i]);
            FUZZ_CHECK(targets.indexOf(Ipv4Address{plain[i]}) == std::optional<quint64>(i));
        }
    } else {
        // The ends and a spread of positions between them.
        for (quint64 i = 0; i < targets.size(); i += 1 + targets.size() / 64)
            FUZZ_CHECK(targets.indexOf(targets.at(i)) == std::optional<quint64>(i));
        FUZZ_CHECK(targets.indexOf(targets.at(targets.size() - 1))
                   == std::optional<quint64>(targets.size() - 1));
    }
    // Addresses no entry names are not found.
    for (const quint32 outside : {0u, 0xE0000001u, 0xFFFFFFFFu})
        FUZZ_CHECK(!targets.indexOf(Ipv4Address{outside}));
    return 0;
}
