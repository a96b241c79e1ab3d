#include "menuentries.h"

using namespace Qt::StringLiterals;

MenuEntries menuEntriesFor(const UdpDevice &device)
{
    const QString &type = device.deviceType;
    MenuEntries entries{device.protocolVersion >= 4, true, true, true, true, true};

    // Hubs, docks and Quilt panels take their network settings and nothing
    // else; some of them not even those.
    if (type.startsWith(u"Orvu-Hub2"_s) || type.startsWith(u"Orvu-Dock"_s) ||
        type.startsWith(u"Orvu-Hub3"_s) || type.startsWith(u"Quilt"_s)) {
        entries.specificSettings = entries.securityKey = entries.restart = entries.factoryReset =
            entries.firmwareUpload = false;
    }
    if (type.startsWith(u"Orvu-Bridge"_s))
        entries.specificSettings = entries.securityKey = false;
    if (type.startsWith(u"Orvu-Hub3"_s))
        entries.networkSettings = type.endsWith(u"App"_s);
    if (type.startsWith(u"Quilt"_s))
        entries.networkSettings = !type.endsWith(u"RS"_s);
    return entries;
}
