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

    // Remembers the entries and hands them to the client. Entries that do
    // not parse are refused by the callers and never reach here; false when
    // settings.ini could not be written (the client has them anyway).
    bool setEntries(const QStringList &entries);

    // Entries for this run only, searched beside the remembered ones.
    void addForThisRun(const QStringList &entries);

private:
    void apply();

    QString m_folder;
    std::shared_ptr<UdpClient> m_client;
    QStringList m_entries;
    QStringList m_thisRun;
};

// The entry in the form kept and shown: trimmed, without inner spaces.
QString normalizedSearchEntry(const QString &entry);
