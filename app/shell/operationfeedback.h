#pragma once

#include "changeaeskeycontroller.h"
#include "devicelistcontroller.h"
#include "firmwareuploadcontroller.h"
#include "networksettingscontroller.h"
#include "restartcontroller.h"
#include "restorecontroller.h"
#include "resultmessages.h"
#include "specificsettingscontroller.h"

#include <QObject>

class BannerQueue;
class MessageCatalogue;
class ProgressDialog;

// Reports the outcome of every device operation in one place: a banner at
// the top of whatever page is visible. The settings pages start operations
// but never report them. Restart, factory reset, the failed parameter read
// and the firmware start also close the progress dialog first; a failed
// network settings update asks for the device's configuration again.
class OperationFeedback : public QObject
{
    Q_OBJECT

public:
    OperationFeedback(const MessageCatalogue &catalogue, BannerQueue &banners,
                      ProgressDialog &progress, QObject *parent = nullptr);

    // One slot per controller, for every state it publishes.
    void showRestartState(RestartKind kind, const RestartState &state);
    void showNetworkSettingsState(const NetworkSettingsState &state);
    void showDeviceListState(const DeviceListState &state);
    void showSpecificSettingsState(const SpecificSettingsState &state);
    void showChangeAesKeyState(const ChangeAesKeyState &state);
    void showFirmwareUploadState(const FirmwareUploadState &state);
    void showRestoreState(const RestoreState &state);
    // A banner of the device pages' own: a backup saved or refused.
    void showBanner(BannerIcon icon, const QString &text, const QString &serialNumber);

Q_SIGNALS:
    void configurationRequested(const DevicePtr &device);
    // An operation changed what the device's record says of it (its type
    // and version after a firmware upload): the screens showing it repaint.
    void deviceChanged(const DevicePtr &device);

private:
    void report(Outcome outcome, const DevicePtr &device);

    const MessageCatalogue &m_catalogue;
    BannerQueue &m_banners;
    ProgressDialog &m_progress;
    // One banner per cut-short scan, however often its list is published again.
    bool m_cutShortShown = false;
};
