/*
 * Parses search entries (a single address, a first-last range or a network with prefix) and joins
 * them into one numbered list of distinct addresses. parseSearchEntry sends all three forms
 * through checked, so the same limits hold for each. SearchTargets keeps the result as disjoint
 * runs, numbered in entry order, rather than as single addresses; at and indexOf translate between
 * position and address by binary search.
 */
#include "searchaddresses.h"

#include <algorithm>
#include <iterator>
#include <map>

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
    // Testing both ends is enough: once they are in order, everything between them is in the
    // unicast range too.
    if (!isUnicast(first) || !isUnicast(last))
        return refused(SearchEntryProblem::notUnicast);
    // Must come before the size check, where the unsigned difference of a reversed range would
    // wrap.
    if (last.value < first.value)
        return refused(SearchEntryProblem::reversed);
    // The difference is one less than the number of addresses, hence >=.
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
    // Also keeps the shift below at 16 or less; a prefix of 0 would shift a 32-bit value by 32,
    // which is undefined.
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

// Adds up the entries one by one, so overlapping addresses count more than once here, but not in
// SearchTargets. Entries that do not parse add nothing.
quint64 searchAddressCount(const QStringList &entries)
{
    quint64 count = 0;
    for (const QString &text : entries) {
        if (const SearchEntry entry = parseSearchEntry(text); entry.block)
            count += entry.block->count();
    }
    return count;
}

SearchTargets::SearchTargets(const QStringList &entries)
{
    // What earlier entries cover, as disjoint runs by first address; each
    // entry adds only the parts of it not covered yet.
    std::map<quint64, quint64> covered;
    for (const QString &text : entries) {
        const SearchEntry entry = parseSearchEntry(text);
        if (!entry.block)
            continue;
        quint64 first = entry.block->first.value;
        quint64 last = entry.block->last.value;

        quint64 from = first;
        auto next = covered.upper_bound(from);
        // Starts past a run that already holds the first address. If that run covers the whole
        // entry, the loop below does not execute.
        if (next != covered.begin() && std::prev(next)->second >= from)
            from = std::prev(next)->second + 1;
        while (from <= last) {
            next = covered.lower_bound(from);
            const bool gapToEnd = next == covered.end() || next->first > last;
            const quint64 gapLast = gapToEnd ? last : next->first - 1;
            if (gapLast >= from) {
                m_runs.push_back({quint32(from), quint32(gapLast), m_size});
                m_size += gapLast - from + 1;
            }
            if (gapToEnd)
                break;
            from = next->second + 1;
        }

        // Merged with every covered run it overlaps or touches.
        auto it = covered.upper_bound(first);
        // The + 1 also catches a run that ends right before this entry, so covered runs never
        // touch.
        if (it != covered.begin() && std::prev(it)->second + 1 >= first)
            --it;
        while (it != covered.end() && it->first <= last + 1) {
            first = std::min(first, it->first);
            last = std::max(last, it->second);
            it = covered.erase(it);
        }
        covered.emplace(first, last);
    }
    // Runs stay in position order, which at needs; this separate index sorts them by address for
    // indexOf. It can only be built once all runs exist.
    m_byAddress.resize(m_runs.size());
    for (size_t i = 0; i < m_runs.size(); ++i)
        m_byAddress[i] = quint32(i);
    std::sort(m_byAddress.begin(), m_byAddress.end(),
              [this](quint32 a, quint32 b) { return m_runs[a].first < m_runs[b].first; });
}

Ipv4Address SearchTargets::at(quint64 index) const
{
    Q_ASSERT(index < m_size);
    // The first run starts at 0, so there is a run before the one found. In the example above,
    // position 12 falls in the run starting at 11 and gives 10.0.0.6.
    const auto run = std::prev(std::upper_bound(
        m_runs.begin(), m_runs.end(), index,
        [](quint64 position, const Run &r) { return position < r.start; }));
    return Ipv4Address{quint32(run->first + (index - run->start))};
}

std::optional<quint64> SearchTargets::indexOf(Ipv4Address address) const
{
    const auto after = std::upper_bound(
        m_byAddress.begin(), m_byAddress.end(), address.value,
        [this](quint32 value, quint32 run) { return value < m_runs[run].first; });
    if (after == m_byAddress.begin())
        return std::nullopt;
    const Run &run = m_runs[*std::prev(after)];
    if (address.value > run.last)
        return std::nullopt;
    return run.start + (address.value - run.first);
}
