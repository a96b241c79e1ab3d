/*
 * Keeps the user's search addresses in the settings file and gives the client the expanded list.
 * Stored entries and those added for this run are held apart and joined in apply, which has to
 * follow each change for the client to notice it.
 */
#include "searchaddresslist.h"

#include "diagnostics.h"
#include "searchaddresses.h"
#include "settingsfile.h"

#include <QDir>
#include <QSettings>

using namespace Qt::StringLiterals;

namespace {
const QString kAddressesKey = u"search/addresses"_s;

QStringList readEntries(const QString &folder)
{
    const QSettings settings(settingsFilePath(folder), QSettings::IniFormat);
    QStringList entries;
    for (const QString &text : settings.value(kAddressesKey).toStringList()) {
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
} // namespace

// Removes inner blanks too, so "a - b" and "a-b" become the same entry and count as duplicates in
// setEntries.
QString normalizedSearchEntry(const QString &entry)
{
    QString text = entry;
    text.remove(u' ');
    text.remove(u'\t');
    return text;
}

// The entries are read through m_folder because the parameter has been moved into it.
SearchAddressList::SearchAddressList(QString folder, std::shared_ptr<UdpClient> client)
    : m_folder(std::move(folder)), m_client(std::move(client)), m_entries(readEntries(m_folder))
{
    apply();
}

// Replaces the stored list, dropping blanks and duplicates. The client gets it before it is saved,
// so false means the entries are in use but may not outlast this run.
bool SearchAddressList::setEntries(const QStringList &entries)
{
    m_entries.clear();
    for (const QString &text : entries) {
        const QString entry = normalizedSearchEntry(text);
        if (!entry.isEmpty() && !m_entries.contains(entry))
            m_entries.append(entry);
    }
    apply();
    QDir().mkpath(m_folder);
    QSettings settings(settingsFilePath(m_folder), QSettings::IniFormat);
    // An empty list leaves no key behind, which reads back as no entries.
    if (m_entries.isEmpty())
        settings.remove(kAddressesKey);
    else
        settings.setValue(kAddressesKey, m_entries);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

// These go to m_thisRun, which setEntries neither clears nor writes to the file.
void SearchAddressList::addForThisRun(const QStringList &entries)
{
    for (const QString &text : entries)
        m_thisRun.append(normalizedSearchEntry(text));
    apply();
}

void SearchAddressList::apply()
{
    m_client->setSearchAddresses(expandSearchEntries(m_entries + m_thisRun));
}
