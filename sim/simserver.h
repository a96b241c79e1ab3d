#pragma once

#include "fleet.h"
#include "simdevice.h"
#include "tracewriter.h"

#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>

#include <memory>
#include <vector>

class QNetworkDatagram;
class QUdpSocket;
struct UdpRequest;

// The sockets of one fleet. Every reply comes from the device's own address.
// On a lab segment one socket on the any-address takes unicast, broadcast
// and multicast alike, and sends each reply with the device's address as
// its source. A socket per device made every turn of the event loop poll
// every device's socket: at 10,000 devices that, not the devices, was what
// the simulator spent its time on. On loopback, where nothing listens on
// the any-address, every device has a socket of its own on its address.
class SimServer : public QObject
{
    Q_OBJECT

public:
    SimServer(const Fleet &fleet, TraceWriter *trace, QObject *parent = nullptr);
    ~SimServer() override;

    // Binds every socket; false with a message when one cannot be had.
    bool start(QString *error);
    qsizetype deviceCount() const { return static_cast<qsizetype>(m_stations.size()); }

private:
    struct Station
    {
        SimDevice device;
        QUdpSocket *socket = nullptr; // loopback only
    };

    void readDeviceSocket(qsizetype station);
    void readSharedSocket();
    void dispatch(const QNetworkDatagram &datagram, Route route, qsizetype only);
    void send(qsizetype station, const OutgoingReply &reply, const UdpRequest &request,
              const QHostAddress &to, quint16 port);
    bool insideLab(QString *error) const;
    bool addressesPresent(QString *error) const;

    Segment m_segment;
    TraceWriter *m_trace;
    std::vector<std::unique_ptr<Station>> m_stations;
    QHash<quint32, qsizetype> m_byAddress;
    // Stations by serial number, in fleet order (a fleet may repeat one). A
    // broadcast that names one device is handed to those stations only:
    // handing each of a scan's 10,000 address reads to every station made
    // the simulator, not the client, the slow end of a big scan.
    QHash<QString, QList<qsizetype>> m_bySerial;
    QUdpSocket *m_shared = nullptr;
    QElapsedTimer m_clock;
};
