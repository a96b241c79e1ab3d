/*
 * Puts the steps and the outcome of a firmware upload into words from the catalogue. The functions
 * keep no state: what they say follows from the step, failure or device passed in. Steps count
 * blocks from 0 and people from 1, so a block number is raised by one on its way into a text.
 */
#include "firmwaretexts.h"

#include "firmwareupdate.h"
#include "messagecatalogue.h"
#include "udpdevice.h"

QString firmwareStageText(const FirmwareStep &step, const MessageCatalogue &catalogue)
{
    switch (step.progress) {
    case FirmwareProgress::started:
        return catalogue.firmwareStageEntering();
    case FirmwareProgress::bootloaderRequested:
        return catalogue.firmwareStageWaiting();
    case FirmwareProgress::waited:
        return catalogue.firmwareStageFinding();
    case FirmwareProgress::identified:
    case FirmwareProgress::updateAnnounced:
    case FirmwareProgress::fileRead:
        return catalogue.firmwareStageAnnouncing();
    case FirmwareProgress::done:
        return catalogue.firmwareStageRestarting();
    case FirmwareProgress::failed:
        return {};
    // Any other progress value is described by its block numbers below.
    default:
        break;
    }
    // Without a block and a total there is nothing to count, so no text is given.
    if (step.block < 0 || step.blockCount <= 0)
        return {};
    // Block 16 of 340 reads "Writing block 17 of 340".
    return catalogue.firmwareStageWriting(step.block + 1, step.blockCount);
}

QString firmwareFailureText(FirmwareFailure failure, const FirmwareStep &lastReported,
                            const MessageCatalogue &catalogue)
{
    switch (failure) {
    case FirmwareFailure::notAsked:
        return catalogue.firmwareNotAsked();
    case FirmwareFailure::noBootloader:
        return catalogue.firmwareNoBootloader();
    case FirmwareFailure::updateRefused:
        return catalogue.firmwareUpdateRefused();
    case FirmwareFailure::blockUnanswered:
        return catalogue.firmwareBlockUnanswered(lastReported.block + 1, lastReported.blockCount);
    case FirmwareFailure::lastBlock:
        return catalogue.firmwareLastBlock();
    }
    return {};
}

QString firmwareStoppedText(const FirmwareStep &stoppedAt, const MessageCatalogue &catalogue)
{
    // Tested before the block number, so a stop at the first step says that nothing was sent.
    if (stoppedAt.progress == FirmwareProgress::started)
        return catalogue.firmwareStoppedBeforeSending();
    // A negative block means that no block had been reached.
    if (stoppedAt.block < 0)
        return catalogue.firmwareStoppedBeforeBlocks();
    return catalogue.firmwareStoppedBeforeBlock(stoppedAt.block + 1, stoppedAt.blockCount);
}

QString firmwareDoneText(const UdpDevice &device, std::optional<bool> deviceBack,
                         const MessageCatalogue &catalogue)
{
    const QString head = typeOutsideBootloader(device) + u' ' + device.serialNumber
                         + QStringLiteral(": ") + catalogue.firmwareDone();
    // No value and false differ: without a value the restart is still awaited, while false says
    // the device did not come back.
    if (!deviceBack)
        return head + u'\n' + catalogue.firmwareStageRestarting();
    return head + u'\n'
           + (*deviceBack ? catalogue.firmwareNowVersion(device.version) : catalogue.firmwareNotBack());
}
