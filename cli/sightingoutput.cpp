#include "sightingoutput.h"

#include "clioutput.h"
#include "devicelistformats.h"
#include "deviceoutput.h"

#include <QStringList>

namespace {
QString eventName(SightingEvent event)
{
    switch (event) {
    case SightingEvent::appeared:
        return QStringLiteral("appeared");
    case SightingEvent::disappeared:
        return QStringLiteral("disappeared");
    case SightingEvent::changed:
        return QStringLiteral("changed");
    }
    return {};
}
} // namespace

QString watchTime(const QDateTime &when)
{
    const QDateTime seconds = when.addMSecs(-when.time().msec());
    return seconds.toOffsetFromUtc(seconds.offsetFromUtc()).toString(Qt::ISODate);
}

QJsonObject sightingJson(const Sighting &sighting, const QDateTime &when)
{
    QJsonObject object = deviceJson(*sighting.device);
    object.insert(QStringLiteral("event"), eventName(sighting.event));
    object.insert(QStringLiteral("time"), watchTime(when));
    if (sighting.event == SightingEvent::changed) {
        QJsonObject previous;
        if (sighting.previousAddress)
            previous.insert(QStringLiteral("identifyFrom"), sighting.previousAddress->toString());
        if (sighting.previousVersion)
            previous.insert(QStringLiteral("version"), *sighting.previousVersion);
        object.insert(QStringLiteral("previous"), previous);
    }
    return object;
}

QString sightingLine(const Sighting &sighting, const QDateTime &when)
{
    const UdpDevice &d = *sighting.device;
    QStringList fields{watchTime(when), eventName(sighting.event), displayText(d.serialNumber),
                       displayText(d.deviceType), displayText(d.version),
                       d.identifyFrom.toString()};
    QStringList changes;
    if (sighting.previousAddress)
        changes << QStringLiteral("address %1 -> %2")
                       .arg(sighting.previousAddress->toString(), d.identifyFrom.toString());
    if (sighting.previousVersion)
        changes << QStringLiteral("version %1 -> %2")
                       .arg(displayText(*sighting.previousVersion), displayText(d.version));
    if (!changes.isEmpty())
        fields << changes.join(QStringLiteral(", "));
    return fields.join(u' ');
}
