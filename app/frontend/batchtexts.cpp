/*
 * Turns the state of a device in a batch into text for the user. batchItemText gives the whole
 * line by status and asks batchReasonText for the reason when the device failed or was skipped.
 * Wording comes from the catalogue and the firmware texts, except for reasons that carry their own
 * detail.
 */
#include "batchtexts.h"

#include "firmwaretexts.h"
#include "messagecatalogue.h"

QString batchReasonText(BatchKind kind, const BatchItem &item, const MessageCatalogue &catalogue)
{
    // Decided by the status alone, whatever `problem` holds.
    if (item.status == BatchItemStatus::notStarted)
        return catalogue.batchNotStarted();
    switch (item.problem) {
    case BatchProblem::none:
        return {};
    case BatchProblem::configurationUnreadable:
        return catalogue.batchConfigurationUnreadable();
    case BatchProblem::keyRefused:
        return catalogue.batchKeyRefused();
    case BatchProblem::alreadyAtVersion:
        return catalogue.batchAlreadyAtVersion(item.detail);
    // The detail is the complete reason here and is shown unchanged.
    case BatchProblem::blocksTooLarge:
    case BatchProblem::failedToStart:
        return item.detail;
    case BatchProblem::firmware:
        return firmwareFailureText(item.firmwareFailure, item.step, catalogue);
    case BatchProblem::restartRefused:
        return kind == BatchKind::factoryReset ? catalogue.batchResetRefused()
                                               : catalogue.batchRestartRefused();
    // Only an upload has a step at which it was stopped; the other kinds read as not started.
    case BatchProblem::stopped:
        return kind == BatchKind::firmware ? firmwareStoppedText(item.step, catalogue)
                                           : catalogue.batchNotStarted();
    }
    // Reached only by a value outside the listed cases. Without a default case, compilers can warn
    // when a new problem is not handled above.
    return {};
}

QString batchItemText(BatchKind kind, const BatchItem &item, const MessageCatalogue &catalogue)
{
    switch (item.status) {
    case BatchItemStatus::waiting:
        return catalogue.batchWaiting();
    case BatchItemStatus::running:
        return kind == BatchKind::firmware ? firmwareStageText(item.step, catalogue)
                                           : catalogue.batchRestarting();
    case BatchItemStatus::succeeded:
        switch (kind) {
        case BatchKind::firmware:
            // The new version is named only when it is known.
            return item.versionAfter ? catalogue.batchUpdatedTo(*item.versionAfter)
                                     : catalogue.batchUpdated();
        case BatchKind::restart:
            return catalogue.batchRestarted();
        case BatchKind::factoryReset:
            return catalogue.batchReset();
        }
        break;
    case BatchItemStatus::skipped:
        return catalogue.batchSkipped(batchReasonText(kind, item, catalogue));
    case BatchItemStatus::failed: {
        QString text = catalogue.batchFailed(batchReasonText(kind, item, catalogue));
        // Added to the reason rather than replacing it, as the user needs both: why it failed and
        // the state the device is left in.
        if (item.inBootloader)
            text += QStringLiteral("; ") + catalogue.batchWaitsInBootloader();
        return text;
    }
    // The line says the batch was stopped, while batchReasonText answers the same status with the
    // text for not started.
    case BatchItemStatus::notStarted:
        return catalogue.batchStopped();
    }
    return {};
}
