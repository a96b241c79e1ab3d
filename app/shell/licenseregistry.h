#pragma once

#include <QList>
#include <QString>

// One component the application ships, with its licence text.
struct LicenseEntry
{
    QString package;
    QString text;

    friend bool operator==(const LicenseEntry &, const LicenseEntry &) = default;
};

// The licences shown on the licence page of the about box.
class LicenseRegistry
{
public:
    // Every component shipped with the application: Qt, OpenSSL, QCoro,
    // QtKeychain and the Material Design icons.
    static LicenseRegistry shipped();

    void add(const LicenseEntry &entry) { m_entries.append(entry); }
    const QList<LicenseEntry> &entries() const { return m_entries; }

private:
    QList<LicenseEntry> m_entries;
};

// The credit for the designer of the router icon, registered at start-up.
LicenseEntry routerIconCredit();
