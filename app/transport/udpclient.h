#pragma once

#include "devicestream.h"
#include "searchaddresses.h"
#include "storedkeys.h"

#include <QList>
#include <QtGlobal>

#include <chrono>
#include <functional>
#include <memory>

// Each search of a scan listens this long after its identify went out,
// unless the client is told to wait longer (searchDuration).
inline constexpr std::chrono::milliseconds kSearchDuration{2000};

// The sender identity and message numbering of this application instance,
// shared by every exchange. Touched only from the event loop, so it needs no
// locking; exchanges running at once still get distinct counters because
// each takes its counter synchronously.
class UdpClient
{
public:
    // Yields r uniformly from 0..0xFFFFFE; injectable so tests can fix it.
    using SenderIdDraw = std::function<quint32()>;

    explicit UdpClient(SenderIdDraw draw = defaultSenderIdDraw());

    static SenderIdDraw defaultSenderIdDraw();
    // Maps a draw onto the 24-bit id space; every value but 0x800000 occurs.
    static constexpr quint32 senderIdFromDraw(quint32 r) { return (r - 0x7FFFFFu) & 0xFFFFFFu; }

    quint32 senderId() const { return m_senderId; }
    // The id of the reads that run alongside a scan's searches.
    quint32 readSenderId() const { return (m_senderId + 1) & 0xFFFFFFu; }
    qint64 senderCounter() const { return m_senderCounter; }
    qint64 scanIndex() const { return m_scanIndex; }

    // Takes the running counter and advances it; only its low 8 bits go on
    // the wire, held as a signed byte the way replies are read back.
    qint8 nextCounter();

    // A new scan: a fresh numbering base (2, 4, ... 126, then 0 again) and a
    // fresh sender id, so late answers to an earlier scan do not match.
    void beginScan();

    // The id for one multicast search; each search of a scan uses the next.
    quint32 takeMulticastSenderId();

    // The stream of the running scan. Replacing it closes the previous one,
    // which ends that scan's list stream.
    const std::shared_ptr<DeviceStream> &deviceStream() const { return m_deviceStream; }
    void replaceDeviceStream();

    // Addresses every scan also asks by unicast, for devices in subnets that
    // broadcast and multicast do not reach.
    const SearchTargets &searchAddresses() const { return m_searchAddresses; }
    void setSearchAddresses(SearchTargets addresses) { m_searchAddresses = std::move(addresses); }

    // How long each search of a scan listens for identify answers after its
    // request went out; kSearchDuration unless a front end waits longer.
    std::chrono::milliseconds searchDuration() const { return m_searchDuration; }
    void setSearchDuration(std::chrono::milliseconds duration) { m_searchDuration = duration; }

    // Absent until the application hands its key store over.
    const std::shared_ptr<StoredKeys> &keyStore() const { return m_keyStore; }
    void setKeyStore(std::shared_ptr<StoredKeys> keys) { m_keyStore = std::move(keys); }

private:
    SenderIdDraw m_draw;
    quint32 m_senderId = 0;
    qint64 m_senderCounter = 2;
    qint64 m_scanIndex = 0;
    std::shared_ptr<DeviceStream> m_deviceStream = std::make_shared<DeviceStream>();
    std::shared_ptr<StoredKeys> m_keyStore;
    SearchTargets m_searchAddresses;
    std::chrono::milliseconds m_searchDuration = kSearchDuration;
};
