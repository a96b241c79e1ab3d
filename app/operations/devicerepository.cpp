#include "devicerepository.h"

#include "devicereads.h"
#include "firmwareupload.h"
#include "keychangeoperation.h"
#include "networksettingsoperation.h"
#include "restartoperations.h"
#include "specificsettingsoperation.h"

std::unique_ptr<DeviceDiscovery> DeviceRepository::discoverDevices()
{
    return std::make_unique<DeviceDiscovery>(m_client);
}

void DeviceRepository::closeDeviceStream()
{
    m_client->deviceStream()->close();
}

QCoro::Task<DeviceRead> DeviceRepository::loadConfiguration(DevicePtr device)
{
    return ::loadConfiguration(m_client, std::move(device));
}

QCoro::Task<DeviceRead> DeviceRepository::loadConfiguration(DevicePtr device, KeyPrompt prompt)
{
    // The client, not the repository: the read may outlast whoever asked.
    const std::shared_ptr<UdpClient> client = m_client;
    DeviceRead read = co_await ::loadConfiguration(client, device);
    if (read != DeviceRead::keyNeeded || !prompt)
        co_return read;
    const bool given = co_await prompt(device);
    if (!given || !device->aesKey)
        co_return read;
    co_return co_await ::loadConfiguration(client, device);
}

QCoro::Task<DeviceRead> DeviceRepository::loadSpecificValues(DevicePtr device)
{
    return ::loadSpecificValues(m_client, std::move(device));
}

QCoro::Task<bool> DeviceRepository::saveConfiguration(DevicePtr device)
{
    return ::saveConfiguration(m_client, std::move(device));
}

QCoro::Task<bool> DeviceRepository::saveSpecificValues(DevicePtr device)
{
    return ::saveSpecificValues(m_client, std::move(device));
}

QCoro::Task<KeyChangeResult> DeviceRepository::changeKey(DevicePtr device, QString newKeyText)
{
    return ::changeKey(m_client, std::move(device), std::move(newKeyText));
}

QCoro::Task<bool> DeviceRepository::restartDevice(DevicePtr device)
{
    return ::restartDevice(m_client, std::move(device));
}

QCoro::Task<bool> DeviceRepository::resetToFactory(DevicePtr device)
{
    return ::resetToFactory(m_client, std::move(device));
}

QCoro::AsyncGenerator<FirmwareStep> DeviceRepository::uploadFirmware(DevicePtr device,
                                                            FirmwareImage firmware)
{
    return ::uploadFirmware(m_client, std::move(device), std::move(firmware));
}
