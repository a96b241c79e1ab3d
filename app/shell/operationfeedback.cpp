/*
 * Turns the states published by the operation controllers into banners. Restart, settings, key and
 * read results are mapped to an Outcome and go through report, which drops them when there is no
 * device; restore results bring their own text and go through showBanner. A firmware upload
 * instead queues one banner at its start and then replaces the content that banner shows. Where a
 * method closes the progress dialog, it does so before the banner is queued. The only state kept
 * between calls is the flag for the cut-short scan warning.
 */
#include "operationfeedback.h"

#include "messagecatalogue.h"
#include "outcometexts.h"
#include "progressdialog.h"

OperationFeedback::OperationFeedback(const MessageCatalogue &catalogue, BannerQueue &banners,
                                     ProgressDialog &progress, QObject *parent)
    : QObject(parent), m_catalogue(catalogue), m_banners(banners), m_progress(progress)
{
}

void OperationFeedback::report(Outcome outcome, const DevicePtr &device)
{
    // A banner text names its device, so a result without one is dropped here; callers can pass
    // state.device unchecked.
    if (device)
        m_banners.enqueue(resultBanner(outcome, *device, m_catalogue));
}

void OperationFeedback::showRestartState(RestartKind kind, const RestartState &state)
{
    // Returning before the close keeps an initial state from taking down a progress dialog that
    // another operation has opened.
    if (state.isInitial())
        return;
    m_progress.close();
    const bool restart = kind == RestartKind::restart;
    // A status other than these two has closed the dialog by now but queues no banner.
    if (state.status == RestartStatus::succeeded)
        report(restart ? Outcome::rebootSucceeded : Outcome::resetSucceeded, state.device);
    else if (state.status == RestartStatus::failed)
        report(restart ? Outcome::rebootFailed : Outcome::resetFailed, state.device);
}

void OperationFeedback::showNetworkSettingsState(const NetworkSettingsState &state)
{
    if (state.status == NetworkSettingsStatus::updateSuccessful) {
        report(Outcome::networkUpdateSucceeded, state.device);
    } else if (state.status == NetworkSettingsStatus::updateFailed) {
        // What the device holds now is unknown: read it again.
        if (state.device)
            Q_EMIT configurationRequested(state.device);
        // report does its own null check, so a missing device drops both the new read and the
        // banner.
        report(Outcome::networkUpdateFailed, state.device);
    }
}

void OperationFeedback::showDeviceListState(const DeviceListState &state)
{
    // List states end inside this block and leave the progress dialog alone; only the two kinds of
    // failed read go on below.
    if (state.kind == DeviceListStateKind::DeviceListState) {
        if (state.status == DeviceListStatus::loading)
            m_cutShortShown = false;
        // The flag is cleared by loading and set by the first warning. So loading, cut short, cut
        // short again gives one banner, and the next loading allows another.
        if (state.status == DeviceListStatus::upToDate && state.cutShort && !m_cutShortShown) {
            m_cutShortShown = true;
            // The warning concerns the scan as a whole, so it is queued directly: report would
            // need a device.
            m_banners.enqueue({BannerIcon::warning, m_catalogue.scanCutShort(),
                               m_catalogue.dismissButton(), false, {}});
        }
        return;
    }
    const bool specific = state.kind == DeviceListStateKind::SpecificValuesFailed;
    if (!specific && state.kind != DeviceListStateKind::ConfigurationFailed)
        return;
    // Reached only for a failed read, so other kinds of state cannot close the dialog.
    m_progress.close();
    // Key problems give the same outcome for both kinds of read; the kind matters only in the last
    // two cases.
    switch (state.read) {
    case DeviceRead::keyNeeded:
        report(Outcome::readNeedsKey, state.valuesDevice);
        break;
    case DeviceRead::keyRefused:
        report(Outcome::keyIgnored, state.valuesDevice);
        break;
    // The state's kind already says that the read failed, so even a value of read is reported as a
    // failure here.
    case DeviceRead::read:
    case DeviceRead::failed:
        report(specific ? Outcome::specificReadFailed : Outcome::networkReadFailed,
               state.valuesDevice);
        break;
    }
}

void OperationFeedback::showSpecificSettingsState(const SpecificSettingsState &state)
{
    // Statuses other than these two pass without a banner.
    if (state.status == SpecificSettingsStatus::updateSuccessful)
        report(Outcome::specificUpdateSucceeded, state.device);
    else if (state.status == SpecificSettingsStatus::updateFailed)
        report(Outcome::specificUpdateFailed, state.device);
}

void OperationFeedback::showChangeAesKeyState(const ChangeAesKeyState &state)
{
    // A changed key that was not stored has an outcome of its own, so the user is not shown the
    // plain success.
    if (state.status == ChangeAesKeyStatus::updateSuccessful)
        report(Outcome::keyChangeSucceeded, state.device);
    else if (state.status == ChangeAesKeyStatus::updateSuccessfulNotStored)
        report(Outcome::keyChangeNotStored, state.device);
    else if (state.status == ChangeAesKeyStatus::updateFailed)
        report(Outcome::keyChangeFailed, state.device);
}

void OperationFeedback::showFirmwareUploadState(const FirmwareUploadState &state)
{
    // Firmware banners show the upload's current state, whichever is in view.
    switch (state.kind) {
    // Empty content replaces whatever the last upload left in the firmware banner.
    case FirmwareUploadStateKind::idle:
        m_banners.setFirmwareContent({});
        break;
    case FirmwareUploadStateKind::started:
        // Closed before the device check, so the dialog goes away even when no banner can be made.
        m_progress.close();
        if (!state.device)
            break;
        // The content is set before the banner is queued, so the banner never appears with the
        // text of an earlier upload.
        m_banners.setFirmwareContent(
            firmwareProgressContent(*state.device, FirmwareStep{}, m_catalogue));
        m_banners.enqueue(firmwareBanner(*state.device, m_catalogue));
        break;
    case FirmwareUploadStateKind::progress:
        // No banner is queued here: the one from started shows the new content. Without a device
        // the last content stays.
        if (state.device)
            m_banners.setFirmwareContent(
                firmwareProgressContent(*state.device, state.step(), m_catalogue));
        break;
    case FirmwareUploadStateKind::done:
        if (!state.device) {
            m_banners.setFirmwareContent({});
            break;
        }
        // deviceBack may be empty, false or true, and the text function gets it as it is. The
        // signal below needs a definite true, so empty counts as false there.
        m_banners.setFirmwareContent(
            firmwareDoneContent(*state.device, state.deviceBack, m_catalogue));
        // Its record now holds what it answered after its restart.
        if (state.deviceBack.value_or(false))
            Q_EMIT deviceChanged(state.device);
        break;
    case FirmwareUploadStateKind::failed:
    case FirmwareUploadStateKind::stopped:
        // firmwareFailedContent tells the two kinds apart itself and returns empty content for a
        // null device, so no check is needed here.
        m_banners.setFirmwareContent(firmwareFailedContent(state, m_catalogue));
        break;
    case FirmwareUploadStateKind::rejected:
        // A rejection gets an ordinary banner and leaves the firmware content untouched.
        m_progress.close();
        if (state.device)
            m_banners.enqueue(firmwareRejectedBanner(*state.device, state.reason, m_catalogue));
        break;
    }
}

void OperationFeedback::showRestoreState(const RestoreState &state)
{
    // status is an optional that is dereferenced below, so a state without one must be stopped
    // here by isInitial: comparing an empty optional with pending gives false.
    if (state.isInitial() || state.status == RestoreStatus::pending || !state.device)
        return;
    m_progress.close();
    const QString device = deviceIdentity(*state.device);
    switch (*state.status) {
    case RestoreStatus::restored:
        showBanner(BannerIcon::success, m_catalogue.restoreSucceeded(device),
                   state.device->serialNumber);
        return;
    case RestoreStatus::partlyRestored:
        showBanner(BannerIcon::warning, m_catalogue.restorePartly(device),
                   state.device->serialNumber);
        return;
    // pending has already returned above and is listed only to complete the switch; failed leaves
    // it for the shared banner below.
    case RestoreStatus::failed:
    case RestoreStatus::pending:
        break;
    }
    showBanner(BannerIcon::warning, m_catalogue.restoreFailed(device), state.device->serialNumber);
}

// Takes a finished text, for messages that have no Outcome. The firmware flag keeps its default,
// so the banner shows this text and not the firmware content.
void OperationFeedback::showBanner(BannerIcon icon, const QString &text,
                                   const QString &serialNumber)
{
    BannerMessage message;
    message.icon = icon;
    message.text = text;
    message.dismissText = m_catalogue.dismissButton();
    message.device = serialNumber;
    m_banners.enqueue(message);
}
