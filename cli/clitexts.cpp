#include "clitexts.h"

#include "clioutput.h"
#include "messagecatalogue.h"
#include "outcometexts.h"
#include "udpdevice.h"

namespace {
// How a message names a device: its type and serial number, escaped.
QString identity(const UdpDevice &device)
{
    return displayText(deviceIdentity(device));
}

QString shown(const QString &text)
{
    return displayText(text);
}
} // namespace

QString CliTexts::text(const char *key, QStringView english) const
{
    return m_catalogue.text(key, english);
}

QString CliTexts::nothingToChange() const
{
    return text("cliNothingToChange",
                u"nothing to change: give at least one of --ip, --mask, --gateway, --dns1, "
                u"--dns2, --dhcp, --autoip, --encryption, --dns-name");
}

QString CliTexts::alreadyAsGiven(const UdpDevice &device) const
{
    return text("cliAlreadyAsGiven",
                u"%1: the network settings are already as given; nothing was sent")
        .arg(identity(device));
}

QString CliTexts::forceSavesAnyway(const QString &line) const
{
    return text("cliForceSavesAnyway", u"%1; --force saves it anyway").arg(line);
}

QString CliTexts::savedAnyway(const QString &line) const
{
    return text("cliSavedAnyway", u"%1; saved anyway (--force)").arg(line);
}

QString CliTexts::planUnknownColumn(int row, const QString &column) const
{
    return text("cliPlanUnknownColumn", u"row %1, column \"%2\": not a known field")
        .arg(row)
        .arg(shown(column));
}

QString CliTexts::onOrOff() const
{
    return text("cliOnOrOff", u"on or off");
}
