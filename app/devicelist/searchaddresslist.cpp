#include "searchaddresslist.h"

#include "diagnostics.h"
#include "searchaddresses.h"
#include "settingsfile.h"

using namespace Qt::StringLiterals;

namespace {
const QString kAddressesKey = u"search/addresses"_s;

QStringList readEntries(const QString &folder)
{
    QStringList entries;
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
} // namespace

QString normalizedSearchEntry(const QString &entry)
{
    QString text = entry;
    text.remove(u' ');
    text.remove(u'\t');
    return text;
}

SearchAddressList::SearchAddressList(QString folder, std::shared_ptr<UdpClient> client)
    : m_folder(std::move(folder)), m_client(std::move(client)), m_entries(readEntries(m_folder))
{
    apply();
}

bool SearchAddressList::setEntries(const QStringList &entries)
{
    m_entries.clear();
    for (const QString &text : entries) {
        const QString entry = normalizedSearchEntry(text);
        if (!entry.isEmpty() && !m_entries.contains(entry))
            m_entries.append(entry);
    }
    apply();
    return writeSetting(m_folder, kAddressesKey,
                        m_entries.isEmpty() ? QVariant() : QVariant(m_entries));
}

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
