#pragma once

#include "devicelistcontroller.h"
#include "devicerepository.h"

#include <qcoro/qcorotask.h>

#include <memory>

// What every command works with: one client, one repository and the device
// list controller, as the window has them.
class CliSession
{
public:
    explicit CliSession(bool verbose);

    DeviceRepository &repository() { return m_repository; }
    DeviceListController &deviceList() { return m_deviceList; }

    // One full scan, until the network has been quiet for a while.
    QCoro::Task<DeviceList> scan();

private:
    std::shared_ptr<UdpClient> m_client;
    DeviceRepository m_repository;
    DeviceListController m_deviceList;
};
