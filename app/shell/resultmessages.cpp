/*
 * Composes what the banners show from a device, a result or upload step, and the catalogue's
 * texts. The functions keep no state and queue nothing; that is left to the caller. Those
 * returning a BannerMessage make one entry for the queue, tied to the device by its serial number.
 * Those returning a FirmwareBannerContent make the part that is replaced while an upload runs, and
 * firmwareBanner makes the entry that displays it.
 */
#include "resultmessages.h"

#include "firmwaretexts.h"
#include "firmwareupdate.h"
#include "messagecatalogue.h"
#include "udpdevice.h"

BannerMessage resultBanner(Outcome outcome, const UdpDevice &device,
                           const MessageCatalogue &catalogue)
{
    BannerMessage message;
    message.dismissText = catalogue.dismissButton();
    // isSuccess alone decides: each outcome it does not count as a success gets the warning icon.
    message.icon = isSuccess(outcome) ? BannerIcon::success : BannerIcon::warning;
    message.text = outcomeText(outcome, device, catalogue);
    message.device = device.serialNumber;
    return message;
}

FirmwareBannerContent firmwareProgressContent(const UdpDevice &device, const FirmwareStep &step,
                                              const MessageCatalogue &catalogue)
{
    FirmwareBannerContent content;
    content.kind = FirmwareBannerContent::Kind::progress;
    // A negative progress is shown as 0, while 40 stays 40.
    content.percent = qMax(0, step.progress);
    const QString identity = typeOutsideBootloader(device) + u' ' + device.serialNumber;
    const QString stage = firmwareStageText(step, catalogue);
    // Without a stage text the separator is left out too, so the line does not end in a dangling
    // dot.
    content.stage = stage.isEmpty() ? identity : identity + QStringLiteral(" · ") + stage;
    content.action = catalogue.hideButton();
    return content;
}

FirmwareBannerContent firmwareDoneContent(const UdpDevice &device, std::optional<bool> deviceBack,
                                          const MessageCatalogue &catalogue)
{
    return {FirmwareBannerContent::Kind::text, 100,
            firmwareDoneText(device, deviceBack, catalogue), {}, {}};
}

FirmwareBannerContent firmwareFailedContent(const FirmwareUploadState &state,
                                            const MessageCatalogue &catalogue)
{
    // Empty content, the same as an idle upload sets, so the caller need not check the device.
    if (!state.device)
        return {};
    const UdpDevice &device = *state.device;
    QString text = typeOutsideBootloader(device) + u' ' + device.serialNumber
                   + QStringLiteral(": ") + catalogue.firmwareError() + u'\n';
    // A stopped upload is described by its step alone; a failed one first has its cause worked out
    // from the step and the device.
    text += state.kind == FirmwareUploadStateKind::stopped
                ? firmwareStoppedText(state.step(), catalogue)
                : firmwareFailureText(firmwareFailure(state.step(), device), state.step(),
                                      catalogue);
    // Added for stopped and failed uploads alike, whenever the device's record shows it in the
    // bootloader.
    if (inBootloader(device))
        text += QStringLiteral(". ") + catalogue.firmwareInBootloader();
    return {FirmwareBannerContent::Kind::text, 0, text, {}, {}};
}

BannerMessage firmwareRejectedBanner(const UdpDevice &device, const QString &reason,
                                     const MessageCatalogue &catalogue)
{
    BannerMessage message;
    message.dismissText = catalogue.dismissButton();
    message.icon = BannerIcon::warning;
    // The reason goes on a line of its own, exactly as it was passed in.
    message.text = firmwareFailedText(device, catalogue) + u'\n' + reason;
    message.device = device.serialNumber;
    return message;
}

BannerMessage firmwareBanner(const UdpDevice &device, const MessageCatalogue &catalogue)
{
    BannerMessage message;
    message.dismissText = catalogue.dismissButton();
    // Text and icon stay unset: the flag marks the banner as the one showing the content given to
    // setFirmwareContent.
    message.firmware = true;
    message.device = device.serialNumber;
    return message;
}
