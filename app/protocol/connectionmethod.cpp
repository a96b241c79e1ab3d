/*
 * Gives each connection method a fixed text.
 */
#include "connectionmethod.h"

QString textForm(ConnectionMethod method)
{
    switch (method) {
    case ConnectionMethod::unicast:
        return QStringLiteral("ConnectionMethod.unicast");
    case ConnectionMethod::broadcast:
        return QStringLiteral("ConnectionMethod.broadcast");
    case ConnectionMethod::multicast:
        return QStringLiteral("ConnectionMethod.multicast");
    }
    // Reached only by a number outside the enumerators, such as one cast from an int.
    return QStringLiteral("ConnectionMethod.?");
}
