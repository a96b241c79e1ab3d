#pragma once

#include "devicediscovery.h"
#include "devicereads.h"
#include "devicestream.h"
#include "firmwarefile.h"
#include "firmwareupload.h"
#include "keychangeoperation.h"
#include "keygate.h"
#include "restoreoperation.h"
#include "restoreplan.h"
#include "udpclient.h"

#include <QString>

#include <qcoro/qcoroasyncgenerator.h>
#include <qcoro/qcorotask.h>

#include <memory>

class ChangeLog;

// The one gateway from the controllers to the devices. It holds the client
// and the change log and adds no state; every operation runs on what it was
// given, so a running operation never depends on the repository object
// itself. Every write that passes here is logged once it has ended, with
// its outcome, whichever front end asked for it; the reads tell the log what
// the device held, which the next write names as the old values.
class DeviceRepository
{
public:
    // Without a change log nothing is logged.
    explicit DeviceRepository(std::shared_ptr<UdpClient> client,
                              std::shared_ptr<ChangeLog> changeLog = {})
        : m_client(std::move(client)), m_changeLog(std::move(changeLog))
    {
    }

    const std::shared_ptr<UdpClient> &client() const { return m_client; }
    const std::shared_ptr<ChangeLog> &changeLog() const { return m_changeLog; }

    // Starts a scan; its list stream ends when closeDeviceStream is called or
    // the next scan starts.
    std::unique_ptr<DeviceDiscovery> discoverDevices();
    void closeDeviceStream();

    QCoro::Task<DeviceRead> loadConfiguration(DevicePtr device);
    // The same for a device that may protect its reads: when it demands a
    // key that is not known, `prompt` is asked for one and the read made
    // once more with it.
    QCoro::Task<DeviceRead> loadConfiguration(DevicePtr device, KeyPrompt prompt);
    QCoro::Task<DeviceRead> loadSpecificValues(DevicePtr device);

    QCoro::Task<bool> saveConfiguration(DevicePtr device);
    QCoro::Task<bool> saveSpecificValues(DevicePtr device);
    QCoro::Task<KeyChangeResult> changeKey(DevicePtr device, QString newKeyText);
    QCoro::Task<bool> restartDevice(DevicePtr device);
    QCoro::Task<bool> resetToFactory(DevicePtr device);
    // Steps with progress 1 to 94, then 100 or -1; see firmwareupload.h.
    QCoro::AsyncGenerator<FirmwareStep> uploadFirmware(DevicePtr device, FirmwareImage firmware);
    QCoro::Task<RestoreOutcome> restoreConfiguration(DevicePtr device, RestorePlan plan);

private:
    std::shared_ptr<UdpClient> m_client;
    std::shared_ptr<ChangeLog> m_changeLog;
};
