#pragma once

#include "devicestream.h"
#include "udpclient.h"

#include "exchangeslots.h"

#include <QHash>
#include <QObject>

#include <chrono>
#include <memory>

// One scan: starts the searches on every interface, merges what they find by
// serial number and delivers the growing list. Arrivals within one turn of
// the event loop are delivered together, once, at the end of that turn: a
// delivered list shares its storage with the one that grows, so each
// delivery makes the next arrival copy the whole list, and at thousands of
// devices a delivery per arrival cost more than the scan itself. It never
// ends by itself; closing the client's device stream ends it, and a list
// still waiting then is delivered before `finished`, unless a newer scan
// has taken the client's stream.
class DeviceDiscovery : public QObject
{
    Q_OBJECT

public:
    explicit DeviceDiscovery(std::shared_ptr<UdpClient> client);

    const DeviceList &devices() const { return m_devices; }

    // Delivers at once a list that waits for the end of the turn; for one
    // who ends the scan without waiting for the stream to close.
    void deliverPending();

Q_SIGNALS:
    void listDelivered(const DeviceList &devices);
    // The unicast search is still sending: a long list of search addresses
    // keeps the scan alive while nothing answers.
    void stillSending();
    void finished();

private:
    void take(const DevicePtr &device);
    void readAddress(const DevicePtr &device);
    void deliverLater();
    void streamClosed();

    std::shared_ptr<UdpClient> m_client;
    std::shared_ptr<DeviceStream> m_stream;
    DeviceList m_devices;
    QHash<QString, DevicePtr> m_bySerial;
    // Outlives the scan's quiet end through its running reads.
    std::shared_ptr<ExchangeSlots> m_addressReads;
    bool m_toldFull = false;
    bool m_deliveryPending = false;
};

// True when the device's address and our interface address agree on every
// bit of the device's own mask, and neither the address nor the mask is
// 0.0.0.0; unchanged without a network address.
void updateSameSubnet(UdpDevice &device);
