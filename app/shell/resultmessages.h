#pragma once

#include "bannerqueue.h"

#include <QString>

class MessageCatalogue;
struct UdpDevice;

// Every outcome that is reported by a banner.
enum class Outcome
{
    keyChangeSucceeded,
    keyChangeFailed,
    specificUpdateSucceeded,
    specificUpdateFailed,
    specificReadFailed,
    networkUpdateSucceeded,
    networkUpdateFailed,
    resetSucceeded,
    resetFailed,
    rebootSucceeded,
    rebootFailed,
};

// "<deviceType> <serialNumber>", how a message names a device.
QString deviceIdentity(const UdpDevice &device);

// The banner for an outcome, its text composed from the device's identity,
// the setting's name and the outcome text in the catalogue's language.
BannerMessage resultBanner(Outcome outcome, const UdpDevice &device,
                           const MessageCatalogue &catalogue);

// What a firmware banner shows for each state of an upload.
FirmwareBannerContent firmwareProgressContent(int percent);
FirmwareBannerContent firmwareDoneContent(const UdpDevice &device,
                                          const MessageCatalogue &catalogue);
FirmwareBannerContent firmwareFailedContent(const UdpDevice &device,
                                            const MessageCatalogue &catalogue);
BannerMessage firmwareBanner(const MessageCatalogue &catalogue);
