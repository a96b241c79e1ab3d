/*
 * Renders one sighting either as a JSON object or as a line of fields separated by spaces. Both
 * forms take the time from watchTime and the event's word from eventName, so a change there shows
 * in both.
 */
#include "sightingoutput.h"

#include "clioutput.h"
#include "devicelistformats.h"
#include "deviceoutput.h"

#include <QStringList>

namespace {
QString eventName(SightingEvent event)
{
    // No default label, so a compiler can warn when an event is added without a word; a value
    // outside the list falls through to the empty string.
    switch (event) {
    case SightingEvent::appeared:
        return QStringLiteral("appeared");
    case SightingEvent::disappeared:
        return QStringLiteral("disappeared");
    case SightingEvent::changed:
        return QStringLiteral("changed");
    case SightingEvent::forgotten:
        return QStringLiteral("forgotten");
    }
    return {};
}

// With the offset from UTC, so that lines from a watch across a change of
// summer time still order.
QString lastSeenText(const Sighting &sighting)
{
    return sighting.lastSeen.toOffsetFromUtc(sighting.lastSeen.offsetFromUtc())
        .toString(Qt::ISODate);
}
} // namespace

QString watchTime(const QDateTime &when)
{
    // Cuts the milliseconds off and does not round: 12:00:03.987 becomes 12:00:03.
    const QDateTime seconds = when.addMSecs(-when.time().msec());
    // Qt::ISODate writes no offset for a plain local time, hence the conversion to a fixed offset
    // first.
    return seconds.toOffsetFromUtc(seconds.offsetFromUtc()).toString(Qt::ISODate);
}

QJsonObject sightingJson(const Sighting &sighting, const QDateTime &when)
{
    QJsonObject object = deviceJson(*sighting.device);
    object.insert(QStringLiteral("event"), eventName(sighting.event));
    object.insert(QStringLiteral("time"), watchTime(when));
    // A value that did not change is left out, so the members of `previous` tell which of the two
    // did.
    if (sighting.event == SightingEvent::changed) {
        QJsonObject previous;
        if (sighting.previousAddress)
            previous.insert(QStringLiteral("identifyFrom"), sighting.previousAddress->toString());
        if (sighting.previousVersion)
            previous.insert(QStringLiteral("version"), *sighting.previousVersion);
        object.insert(QStringLiteral("previous"), previous);
    }
    if (sighting.event == SightingEvent::forgotten)
        object.insert(QStringLiteral("lastSeen"), lastSeenText(sighting));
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
    // Both texts go into one arg() call, so a "%1" or "%2" inside a device's version is not
    // replaced in turn. When address and version both changed, the two parts are joined by a
    // comma.
    if (sighting.previousVersion)
        changes << QStringLiteral("version %1 -> %2")
                       .arg(displayText(*sighting.previousVersion), displayText(d.version));
    if (!changes.isEmpty())
        fields << changes.join(QStringLiteral(", "));
    if (sighting.event == SightingEvent::forgotten)
        fields << QStringLiteral("last seen ") + lastSeenText(sighting);
    return fields.join(u' ');
}
