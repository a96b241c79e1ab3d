#pragma once

#include "devicestream.h"
#include "udpclient.h"

#include "exchangeslots.h"

#include <QHash>
#include <QObject>

#include <chrono>
#include <memory>

// Each interface search listens this long after its identify went out.
inline constexpr std::chrono::milliseconds kSearchDuration{2000};

// One scan: starts the searches on every interface, merges what they find by
// serial number and delivers the growing list after every arrival. It never
// ends by itself; closing the client's device stream ends it.
class DeviceDiscovery : public QObject
{
    Q_OBJECT

public:
    explicit DeviceDiscovery(std::shared_ptr<UdpClient> client);

    const DeviceList &devices() const { return m_devices; }

Q_SIGNALS:
    void listDelivered(const DeviceList &devices);
    // The unicast search is still sending: a long list of search addresses
    // keeps the scan alive while nothing answers.
    void stillSending();
    void finished();

private:
    void take(const DevicePtr &device);
    void readAddress(const DevicePtr &device);

    std::shared_ptr<UdpClient> m_client;
    std::shared_ptr<DeviceStream> m_stream;
    DeviceList m_devices;
    QHash<QString, DevicePtr> m_bySerial;
    // Outlives the scan's quiet end through its running reads.
    std::shared_ptr<ExchangeSlots> m_addressReads;
    bool m_toldFull = false;
};

// True when the device's address and our interface address agree on every
// bit of the device's own mask, and neither the address nor the mask is
// 0.0.0.0; unchanged without a network address.
void updateSameSubnet(UdpDevice &device);
