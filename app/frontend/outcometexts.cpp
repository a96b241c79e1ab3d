/*
 * Turns the outcome of a device operation into one line for the user, and tells success from
 * failure. outcomeText picks catalogue fragments by outcome and passes them to one of two small
 * helpers, which add the device's identity, the separators and the full stop; outcomes that name
 * no setting but need a colon are joined in place. Nothing is stored, so the language is that of
 * the catalogue at the moment of the call.
 */
#include "outcometexts.h"

#include "messagecatalogue.h"
#include "udpdevice.h"

namespace {

// Settings outcomes: identity, colon, the setting's name and the outcome.
QString settingText(const UdpDevice &device, const QString &setting, const QString &outcome)
{
    // The fragments must come without a full stop, since it is added here.
    return deviceIdentity(device) + QStringLiteral(": ") + setting + u' ' + outcome + u'.';
}

// Restart and reset outcomes name no setting and have no colon.
QString deviceText(const UdpDevice &device, const QString &outcome)
{
    return deviceIdentity(device) + u' ' + outcome + u'.';
}

} // namespace

bool isSuccess(Outcome outcome)
{
    // There is no default case, so a compiler that checks enum switches can warn when a new
    // outcome is not sorted into either group.
    switch (outcome) {
    case Outcome::keyChangeSucceeded:
    case Outcome::specificUpdateSucceeded:
    case Outcome::networkUpdateSucceeded:
    case Outcome::resetSucceeded:
    case Outcome::rebootSucceeded:
        return true;
    case Outcome::keyChangeFailed:
    // Counted as a failure although the device took the new key, because the key store does not
    // have it.
    case Outcome::keyChangeNotStored:
    case Outcome::specificUpdateFailed:
    case Outcome::specificReadFailed:
    case Outcome::networkReadFailed:
    case Outcome::readNeedsKey:
    case Outcome::keyIgnored:
    case Outcome::networkUpdateFailed:
    case Outcome::resetFailed:
    case Outcome::rebootFailed:
        return false;
    }
    // Reached only by a value that is none of the listed enumerators.
    return false;
}

QString deviceIdentity(const UdpDevice &device)
{
    return device.deviceType + u' ' + device.serialNumber;
}

QString outcomeText(Outcome outcome, const UdpDevice &device, const MessageCatalogue &catalogue)
{
    const MessageCatalogue &c = catalogue;
    switch (outcome) {
    case Outcome::keyChangeSucceeded:
        return settingText(device, c.aesKey(), c.wasSuccessfullyUpdated());
    case Outcome::keyChangeFailed:
        // One plural failure text serves every setting, also a singular one.
        return settingText(device, c.aesKey(), c.updateFailed());
    case Outcome::keyChangeNotStored:
        // settingText already closes the first sentence, so the second follows after a space and
        // gets its own full stop.
        return settingText(device, c.aesKey(), c.wasSuccessfullyUpdated()) + u' '
               + c.newKeyNotStored() + u'.';
    case Outcome::specificUpdateSucceeded:
        return settingText(device, c.deviceSpecificConfig(), c.wereSuccessfullyUpdated());
    case Outcome::specificUpdateFailed:
        return settingText(device, c.deviceSpecificConfig(), c.updateFailed());
    case Outcome::specificReadFailed:
        return settingText(device, c.deviceSpecificConfig(), c.readFailed());
    case Outcome::networkReadFailed:
        return settingText(device, c.deviceNetworkSettings(), c.readFailed());
    case Outcome::readNeedsKey:
        return deviceIdentity(device) + QStringLiteral(": ") + c.readNeedsKey() + u'.';
    case Outcome::keyIgnored:
        return deviceIdentity(device) + QStringLiteral(": ") + c.keyIgnored() + u'.';
    case Outcome::networkUpdateSucceeded:
        return settingText(device, c.deviceNetworkSettings(), c.wereSuccessfullyUpdated());
    case Outcome::networkUpdateFailed:
        return settingText(device, c.deviceNetworkSettings(), c.updateFailed());
    case Outcome::resetSucceeded:
        return deviceText(device, c.resetSuccessfully());
    case Outcome::resetFailed:
        return deviceText(device, c.resetFailed());
    case Outcome::rebootSucceeded:
        return deviceText(device, c.rebootedSuccessfully());
    case Outcome::rebootFailed:
        return deviceText(device, c.rebootFailed());
    }
    // An empty string results for a value outside the listed outcomes.
    return {};
}

QString firmwareFailedText(const UdpDevice &device, const MessageCatalogue &catalogue)
{
    // Unlike the helpers above, this adds no full stop.
    return deviceIdentity(device) + QStringLiteral(": ") + catalogue.firmwareError();
}
