/*
 * Keeps the sender id, running counter and device stream that exchanges and scans share; beginScan
 * renews the first two, replaceDeviceStream only the last.
 */
#include "udpclient.h"

#include <QRandomGenerator>

#include <memory>

UdpClient::SenderIdDraw UdpClient::defaultSenderIdDraw()
{
    auto generator = std::make_shared<QRandomGenerator>(QRandomGenerator::securelySeeded());
    return [generator] { return generator->bounded(0xFFFFFFu); };
}

UdpClient::UdpClient(SenderIdDraw draw) : m_draw(std::move(draw))
{
    m_senderId = senderIdFromDraw(m_draw());
}

qint8 UdpClient::nextCounter()
{
    const qint64 taken = m_senderCounter++;
    // Counter 130 becomes -126 and 256 becomes 0, while m_senderCounter itself keeps growing.
    return static_cast<qint8>(static_cast<quint8>(taken & 0xFF));
}

void UdpClient::beginScan()
{
    m_scanIndex += 2;
    if (m_scanIndex >= 127)
        m_scanIndex = 0;
    m_senderCounter = m_scanIndex + 2;
    m_senderId = senderIdFromDraw(m_draw());
}

quint32 UdpClient::takeMulticastSenderId()
{
    const quint32 id = m_senderId;
    m_senderId = (m_senderId + 1) & 0xFFFFFFu;
    return id;
}

void UdpClient::replaceDeviceStream()
{
    const auto previous = m_deviceStream;
    // The new stream is in place before the old one closes, so whatever close() sets off already
    // finds it.
    m_deviceStream = std::make_shared<DeviceStream>();
    previous->close();
}
