/*
 * Converts a reply's outcome number to ReturnCode and to display text, rejecting unknown numbers
 * at the conversion.
 */
#include "returncode.h"

#include "protocolerror.h"

#include <string>

ReturnCode returnCodeFromWire(int value)
{
    // The cast below would accept any int, so a new enumerator needs this bound raised too.
    if (value < 0 || value > 3)
        throw UnknownCodeError("no ReturnCode has the value " + std::to_string(value));
    return static_cast<ReturnCode>(value);
}

QString textForm(ReturnCode code)
{
    switch (code) {
    case ReturnCode::error:
        return QStringLiteral("ReturnCode.error");
    case ReturnCode::success:
        return QStringLiteral("ReturnCode.success");
    case ReturnCode::reboot:
        return QStringLiteral("ReturnCode.reboot");
    case ReturnCode::encryption:
        return QStringLiteral("ReturnCode.encryption");
    }
    // Reached only by a value cast to ReturnCode without returnCodeFromWire.
    return QStringLiteral("ReturnCode.?");
}
