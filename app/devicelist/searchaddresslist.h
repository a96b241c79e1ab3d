#pragma once

#include "udpclient.h"

#include <QString>
#include <QStringList>

#include <memory>

// The remembered search addresses: [search] addresses= in settings.ini (the
// key store's folder), one entry per list item as the user wrote it. Every
// scan of the client includes them, plus entries given for one run only.
class SearchAddressList
{
public:
    SearchAddressList(QString folder, std::shared_ptr<UdpClient> client);

    const QStringList &entries() const { return m_entries; }
    // How many addresses the remembered entries name (searchAddressCount).
    quint64 count() const { return m_count; }
    // The remembered entries name more addresses than a scan may ask
    // (kMaxSearchAddresses): none of them is searched until the list is
    // shortened, and the front ends say so. The entries stay as they are,
    // to be listed and removed.
    bool isOverCap() const { return m_count > kMaxSearchAddresses; }

    // Remembers the entries and hands them to the client. Entries that do
    // not parse, or a list over the cap, are refused by the callers and never
    // reach here; false when settings.ini could not be written (the client
    // has them anyway).
    bool setEntries(const QStringList &entries);

    // Entries for this run only, searched beside the remembered ones.
    void addForThisRun(const QStringList &entries);
    // How many addresses a scan of this run asks with these entries added
    // (a remembered list over the cap adds none).
    quint64 countWithThisRun(const QStringList &entries) const;

private:
    void apply();

    QString m_folder;
    std::shared_ptr<UdpClient> m_client;
    QStringList m_entries;
    quint64 m_count = 0;
    QStringList m_thisRun;
};

// The entry in the form kept and shown: trimmed, without inner spaces.
QString normalizedSearchEntry(const QString &entry);

// The entries settings.ini in folder remembers, normalized, those that do
// not parse left out (and said in a diagnostic line).
QStringList readSearchEntries(const QString &folder);
