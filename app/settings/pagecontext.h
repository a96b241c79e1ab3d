#pragma once

#include "udpdevice.h"
#include "theme.h"

#include <QCoro/QCoroTask>

#include <QStringList>

#include <functional>

class MessageCatalogue;
class ProgressDialog;

// Answers whether a protected operation on the device may start, asking the
// user for the key when one is needed. The application's answer is
// ensureSecurityKey with the key prompt; tests put their own in.
using SecurityKeyGate = std::function<QCoro::Task<bool>(DevicePtr device)>;

// The serial numbers of the other listed devices that already use an
// address planned for the device; empty when it is free.
using AddressUsers = std::function<QStringList(const UdpDevice &device, Ipv4Address planned)>;

// What every device page takes from the application. The pages send their
// requests as signals and are shown controller states; they never hold a
// controller, so they can be driven without a network.
struct PageContext
{
    const MessageCatalogue &catalogue;
    ThemeColors colors;
    ProgressDialog &progress;
    SecurityKeyGate ensureSecurityKey;
    AddressUsers addressUsers;
};
