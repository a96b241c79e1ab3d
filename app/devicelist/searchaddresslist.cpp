/*
 * Keeps the remembered search addresses and those of this run, and hands the client both together.
 * Every change ends in apply, which leaves the remembered entries out while they exceed the cap;
 * m_count must therefore be brought up to date before it runs.
 */
#include "searchaddresslist.h"

#include "diagnostics.h"
#include "searchaddresses.h"
#include "settingsfile.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace {
const QString kAddressesKey = u"search/addresses"_s;
} // namespace

QStringList readSearchEntries(const QString &folder)
{
    QStringList entries;
    // toStringList also turns a single text into a list of one entry.
    for (const QString &text : readSetting(folder, kAddressesKey).toStringList()) {
        const QString entry = normalizedSearchEntry(text);
        if (entry.isEmpty())
            continue;
        // A hand-edited file may hold anything; what does not parse is left
        // out of every scan and said once.
        if (!parseSearchEntry(entry).block) {
            diagnostic(u"search address \"%1\" in settings.ini is not an address, range or "
                       u"block of at most a /16; ignored"_s.arg(entry));
            continue;
        }
        entries.append(entry);
    }
    return entries;
}

// Removes inner spaces and tabs as well, so spellings that differ only in spacing become the same
// text; setEntries relies on that to find duplicates.
QString normalizedSearchEntry(const QString &entry)
{
    QString text = entry;
    text.remove(u' ');
    text.remove(u'\t');
    return text;
}

// The members are initialised in the order they are declared: m_entries reads from m_folder, as
// `folder` has been moved from, and m_count needs m_entries.
SearchAddressList::SearchAddressList(QString folder, std::shared_ptr<UdpClient> client)
    : m_folder(std::move(folder)), m_client(std::move(client)),
      m_entries(readSearchEntries(m_folder)), m_count(searchAddressCount(m_entries))
{
    if (isOverCap()) {
        diagnostic(u"the search addresses in settings.ini name %1 addresses, more than %2; none "
                   u"of them is searched"_s.arg(m_count).arg(kMaxSearchAddresses));
    }
    apply();
}

bool SearchAddressList::setEntries(const QStringList &entries)
{
    // Rebuilt in the given order; of equal entries the first stays.
    m_entries.clear();
    QSet<QString> kept;
    for (const QString &text : entries) {
        const QString entry = normalizedSearchEntry(text);
        if (!entry.isEmpty() && !kept.contains(entry)) {
            kept.insert(entry);
            m_entries.append(entry);
        }
    }
    m_count = searchAddressCount(m_entries);
    apply();
    return writeSetting(m_folder, kAddressesKey,
                        m_entries.isEmpty() ? QVariant() : QVariant(m_entries));
}

// Changes neither m_entries nor m_count and writes nothing to the settings.
void SearchAddressList::addForThisRun(const QStringList &entries)
{
    for (const QString &text : entries)
        m_thisRun.append(normalizedSearchEntry(text));
    apply();
}

// Adds nothing to the list itself, so a caller can check entries first: 300 remembered, 20 of this
// run and 5 asked about give 325.
quint64 SearchAddressList::countWithThisRun(const QStringList &entries) const
{
    return (isOverCap() ? 0 : m_count) + searchAddressCount(m_thisRun + entries);
}

void SearchAddressList::apply()
{
    m_client->setSearchAddresses(SearchTargets((isOverCap() ? QStringList() : m_entries) + m_thisRun));
}
