#include "resultmessages.h"

#include "messagecatalogue.h"
#include "udpdevice.h"

namespace {

// Settings outcomes: identity, colon, the setting's name and the outcome.
QString settingText(const UdpDevice &device, const QString &setting, const QString &outcome)
{
    return deviceIdentity(device) + QStringLiteral(": ") + setting + u' ' + outcome + u'.';
}

// Restart and reset outcomes name no setting and have no colon.
QString deviceText(const UdpDevice &device, const QString &outcome)
{
    return deviceIdentity(device) + u' ' + outcome + u'.';
}

} // namespace

QString deviceIdentity(const UdpDevice &device)
{
    return device.deviceType + u' ' + device.serialNumber;
}

BannerMessage resultBanner(Outcome outcome, const UdpDevice &device,
                           const MessageCatalogue &catalogue)
{
    const MessageCatalogue &c = catalogue;
    BannerMessage message;
    message.dismissText = c.dismissButton();
    message.icon = BannerIcon::warning;
    switch (outcome) {
    case Outcome::keyChangeSucceeded:
        message.icon = BannerIcon::success;
        message.text = settingText(device, c.aesKey(), c.wasSuccessfullyUpdated());
        break;
    case Outcome::keyChangeFailed:
        // One plural failure text serves every setting, also a singular one.
        message.text = settingText(device, c.aesKey(), c.updateFailed());
        break;
    case Outcome::specificUpdateSucceeded:
        message.icon = BannerIcon::success;
        message.text = settingText(device, c.deviceSpecificConfig(), c.wereSuccessfullyUpdated());
        break;
    case Outcome::specificUpdateFailed:
        message.text = settingText(device, c.deviceSpecificConfig(), c.updateFailed());
        break;
    case Outcome::specificReadFailed:
        message.text = settingText(device, c.deviceSpecificConfig(), c.readFailed());
        break;
    case Outcome::networkUpdateSucceeded:
        message.icon = BannerIcon::success;
        message.text = settingText(device, c.deviceNetworkSettings(), c.wereSuccessfullyUpdated());
        break;
    case Outcome::networkUpdateFailed:
        message.text = settingText(device, c.deviceNetworkSettings(), c.updateFailed());
        break;
    case Outcome::resetSucceeded:
        message.icon = BannerIcon::success;
        message.text = deviceText(device, c.resetSuccessfully());
        break;
    case Outcome::resetFailed:
        message.text = deviceText(device, c.resetFailed());
        break;
    case Outcome::rebootSucceeded:
        message.icon = BannerIcon::success;
        message.text = deviceText(device, c.rebootedSuccessfully());
        break;
    case Outcome::rebootFailed:
        message.text = deviceText(device, c.rebootFailed());
        break;
    }
    return message;
}

FirmwareBannerContent firmwareProgressContent(int percent)
{
    return {FirmwareBannerContent::Kind::progress, percent, {}};
}

FirmwareBannerContent firmwareDoneContent(const UdpDevice &device,
                                          const MessageCatalogue &catalogue)
{
    return {FirmwareBannerContent::Kind::text, 100,
            deviceIdentity(device) + QStringLiteral(": ") + catalogue.firmwareDone() + u'\n' +
                catalogue.refreshDevices()};
}

FirmwareBannerContent firmwareFailedContent(const UdpDevice &device,
                                            const MessageCatalogue &catalogue)
{
    return {FirmwareBannerContent::Kind::text, 0,
            deviceIdentity(device) + QStringLiteral(": ") + catalogue.firmwareError()};
}

BannerMessage firmwareBanner(const MessageCatalogue &catalogue)
{
    BannerMessage message;
    message.dismissText = catalogue.dismissButton();
    message.firmware = true;
    return message;
}
