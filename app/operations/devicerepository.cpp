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

QCoro::Task<bool> DeviceRepository::loadConfiguration(DevicePtr device)
{
    return ::loadConfiguration(m_client, std::move(device));
}

QCoro::Task<bool> DeviceRepository::loadSpecificValues(DevicePtr device)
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
