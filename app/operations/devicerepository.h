#pragma once

#include "devicediscovery.h"
#include "devicestream.h"
#include "firmwarefile.h"
#include "firmwareupload.h"
#include "keychangeoperation.h"
#include "udpclient.h"

#include <QString>

#include <qcoro/qcoroasyncgenerator.h>
#include <qcoro/qcorotask.h>

#include <memory>

// The one gateway from the controllers to the devices. It holds the client
// and adds no state; every operation runs on the client it was given, so a
// running operation never depends on the repository object itself.
class DeviceRepository
{
public:
    explicit DeviceRepository(std::shared_ptr<UdpClient> client) : m_client(std::move(client)) {}

    const std::shared_ptr<UdpClient> &client() const { return m_client; }

    // Starts a scan; its list stream ends when closeDeviceStream is called or
    // the next scan starts.
    std::unique_ptr<DeviceDiscovery> discoverDevices();
    void closeDeviceStream();

    QCoro::Task<bool> loadConfiguration(DevicePtr device);
    QCoro::Task<bool> loadSpecificValues(DevicePtr device);

    QCoro::Task<bool> saveConfiguration(DevicePtr device);
    QCoro::Task<bool> saveSpecificValues(DevicePtr device);
    QCoro::Task<KeyChangeResult> changeKey(DevicePtr device, QString newKeyText);
    QCoro::Task<bool> restartDevice(DevicePtr device);
    QCoro::Task<bool> resetToFactory(DevicePtr device);
    // Steps with progress 1 to 94, then 100 or -1; see firmwareupload.h.
    QCoro::AsyncGenerator<FirmwareStep> uploadFirmware(DevicePtr device, FirmwareImage firmware);

private:
    std::shared_ptr<UdpClient> m_client;
};
