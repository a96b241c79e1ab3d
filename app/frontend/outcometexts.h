#pragma once

#include <QString>

class MessageCatalogue;
struct UdpDevice;

// Every outcome of a device operation that is reported to the user, by a
// banner in the window or a line of the command-line tool.
enum class Outcome
{
    keyChangeSucceeded,
    keyChangeFailed,
    // The device took the new key, the key store could not.
    keyChangeNotStored,
    specificUpdateSucceeded,
    specificUpdateFailed,
    specificReadFailed,
    networkReadFailed,
    // A read met the device's demand for encryption, and no key was given.
    readNeedsKey,
    // The device ignored the key it was given, while it answers without one.
    keyIgnored,
    networkUpdateSucceeded,
    networkUpdateFailed,
    resetSucceeded,
    resetFailed,
    rebootSucceeded,
    rebootFailed,
};

bool isSuccess(Outcome outcome);

// "<deviceType> <serialNumber>", how a message names a device.
QString deviceIdentity(const UdpDevice &device);

// The outcome's sentence, composed from the device's identity, the setting's
// name and the outcome text in the catalogue's language.
QString outcomeText(Outcome outcome, const UdpDevice &device, const MessageCatalogue &catalogue);

// "<identity>: <firmwareError>"; the done text is firmwareDoneText
// (firmwaretexts.h).
QString firmwareFailedText(const UdpDevice &device, const MessageCatalogue &catalogue);
