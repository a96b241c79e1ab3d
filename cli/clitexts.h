#pragma once

#include <QString>

class MessageCatalogue;
struct UdpDevice;

// What the command-line tool says beyond the outcomes it shares with the
// window: refusals, hints and warnings, in the catalogue's language (English
// defaults here, German in the table). Every text from a device, a file, the
// command line or the key store that goes into one passes displayText
// first, so nothing a device or a file holds can steer the terminal.
class CliTexts
{
public:
    explicit CliTexts(const MessageCatalogue &catalogue) : m_catalogue(catalogue) {}

    // Network settings.
    QString nothingToChange() const;
    QString alreadyAsGiven(const UdpDevice &device) const;
    QString forceSavesAnyway(const QString &line) const;
    QString savedAnyway(const QString &line) const;

    // Plans.
    QString planUnknownColumn(int row, const QString &column) const;
    QString onOrOff() const;

private:
    QString text(const char *key, QStringView english) const;

    const MessageCatalogue &m_catalogue;
};
