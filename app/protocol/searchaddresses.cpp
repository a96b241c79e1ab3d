#include "searchaddresses.h"

#include <QSet>

#include <algorithm>

namespace {
// Device addresses only: "this network" (0/8), multicast and the reserved
// block above it, which takes in the limited broadcast.
bool isUnicast(Ipv4Address address)
{
    const quint8 first = address.octet(0);
    return first != 0 && first < 224;
}

SearchEntry refused(SearchEntryProblem problem)
{
    return {std::nullopt, problem};
}

std::optional<Ipv4Address> address(QStringView text)
{
    return Ipv4Address::fromString(text.trimmed());
}

SearchEntry checked(Ipv4Address first, Ipv4Address last)
{
    if (!isUnicast(first) || !isUnicast(last))
        return refused(SearchEntryProblem::notUnicast);
    if (last.value < first.value)
        return refused(SearchEntryProblem::reversed);
    if (last.value - first.value >= kMaxSearchEntryAddresses)
        return refused(SearchEntryProblem::tooLarge);
    return {SearchBlock{first, last}, SearchEntryProblem::none};
}

SearchEntry parseBlock(QStringView base, QStringView prefixText)
{
    const auto network = address(base);
    prefixText = prefixText.trimmed();
    bool ok = false;
    const int prefix = prefixText.toInt(&ok);
    // ASCII digits only: toInt would also take a sign or spaces.
    const bool digits = !prefixText.isEmpty() && prefixText.size() <= 2
                        && std::all_of(prefixText.begin(), prefixText.end(),
                                       [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (!network || !ok || !digits || prefix > 32)
        return refused(SearchEntryProblem::malformed);
    if (prefix < 16)
        return refused(SearchEntryProblem::tooLarge);
    const quint32 mask = ~quint32(0) << (32 - prefix);
    quint32 first = network->value & mask;
    quint32 last = first | ~mask;
    if (prefix <= 30) {
        ++first;
        --last;
    }
    return checked(Ipv4Address{first}, Ipv4Address{last});
}
} // namespace

SearchEntry parseSearchEntry(QStringView text)
{
    text = text.trimmed();
    if (const auto slash = text.indexOf(u'/'); slash >= 0)
        return parseBlock(text.first(slash), text.sliced(slash + 1));
    if (const auto dash = text.indexOf(u'-'); dash >= 0) {
        const auto first = address(text.first(dash));
        const auto last = address(text.sliced(dash + 1));
        if (!first || !last)
            return refused(SearchEntryProblem::malformed);
        return checked(*first, *last);
    }
    const auto single = address(text);
    if (!single)
        return refused(SearchEntryProblem::malformed);
    return checked(*single, *single);
}

QList<Ipv4Address> expandSearchEntries(const QStringList &entries)
{
    QList<Ipv4Address> addresses;
    QSet<quint32> seen;
    for (const QString &text : entries) {
        const SearchEntry entry = parseSearchEntry(text);
        if (!entry.block)
            continue;
        for (quint64 v = entry.block->first.value; v <= entry.block->last.value; ++v) {
            if (!seen.contains(quint32(v))) {
                seen.insert(quint32(v));
                addresses.append(Ipv4Address{quint32(v)});
            }
        }
    }
    return addresses;
}
