/*
 * Builds the two requests that make a device restart and leaves the exchange and the check of the
 * answer to sendExpecting.
 */
#include "restartoperations.h"

#include "requestexchange.h"
#include "resultexchange.h"

QCoro::Task<bool> restartDevice(std::shared_ptr<UdpClient> client, DevicePtr device)
{
    // Built first because it reads client and device, which the next line moves away.
    const UdpRequest request = requestFor(*client, *device, UdpOpcode::reboot);
    return sendExpecting(std::move(client), std::move(device), request, ReturnCode::reboot);
}

QCoro::Task<bool> resetToFactory(std::shared_ptr<UdpClient> client, DevicePtr device)
{
    const UdpRequest request = requestFor(*client, *device, UdpOpcode::factoryReset);
    return sendExpecting(std::move(client), std::move(device), request, ReturnCode::reboot);
}
