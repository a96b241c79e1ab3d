#pragma once

#include "udpdevice.h"

#include <QObject>

// Where the searches and address reads of one scan put the devices they
// find. Closing it ends the scan's list stream; nothing is delivered after.
class DeviceStream : public QObject
{
    Q_OBJECT

public:
    void add(const DevicePtr &device)
    {
        if (!m_closed)
            Q_EMIT deviceAdded(device);
    }
    void close()
    {
        if (m_closed)
            return;
        m_closed = true;
        Q_EMIT closed();
    }
    bool isClosed() const { return m_closed; }

Q_SIGNALS:
    void deviceAdded(const DevicePtr &device);
    void closed();

private:
    bool m_closed = false;
};
