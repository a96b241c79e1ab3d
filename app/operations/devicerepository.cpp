#include "devicerepository.h"

#include "devicereads.h"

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
