#include "resultmessages.h"

#include "messagecatalogue.h"
#include "udpdevice.h"

BannerMessage resultBanner(Outcome outcome, const UdpDevice &device,
                           const MessageCatalogue &catalogue)
{
    BannerMessage message;
    message.dismissText = catalogue.dismissButton();
    message.icon = isSuccess(outcome) ? BannerIcon::success : BannerIcon::warning;
    message.text = outcomeText(outcome, device, catalogue);
    message.device = device.serialNumber;
    return message;
}

FirmwareBannerContent firmwareProgressContent(int percent)
{
    return {FirmwareBannerContent::Kind::progress, percent, {}};
}

FirmwareBannerContent firmwareDoneContent(const UdpDevice &device,
                                          const MessageCatalogue &catalogue)
{
    return {FirmwareBannerContent::Kind::text, 100, firmwareDoneText(device, catalogue)};
}

FirmwareBannerContent firmwareFailedContent(const UdpDevice &device,
                                            const MessageCatalogue &catalogue)
{
    return {FirmwareBannerContent::Kind::text, 0, firmwareFailedText(device, catalogue)};
}

BannerMessage firmwareRejectedBanner(const UdpDevice &device, const QString &reason,
                                     const MessageCatalogue &catalogue)
{
    BannerMessage message;
    message.dismissText = catalogue.dismissButton();
    message.icon = BannerIcon::warning;
    message.text = firmwareFailedText(device, catalogue) + u'\n' + reason;
    return message;
}

BannerMessage firmwareBanner(const MessageCatalogue &catalogue)
{
    BannerMessage message;
    message.dismissText = catalogue.dismissButton();
    message.firmware = true;
    return message;
}
