#pragma once

#include "fleet.h"
#include "returncode.h"
#include "udprequest.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// How a request reached the device; only the trace tells them apart.
enum class Route
{
    unicast,
    broadcast,
    multicast
};
QString routeName(Route route);

// One datagram the device sends back, possibly late and possibly damaged.
struct OutgoingReply
{
    QByteArray datagram;
    int delayMs = 0;
    UdpOpcode opcode = UdpOpcode::identify; // what it answers; the inner one for envelopes
    ReturnCode returnCode = ReturnCode::error;
    QStringList faults; // the fault switches that shaped it
};

// What the device made of one request addressed to it, for the trace and
// for the sockets.
struct Handling
{
    QString outcome; // answered, challenged, refused, dropped, silent, offline, envelopeRejected
    QString reason;  // why it was refused or rejected; empty otherwise
    std::optional<UdpOpcode> innerOpcode;
    qsizetype innerLength = -1; // decrypted payload after the inner opcode, filler included
    QList<OutgoingReply> replies;
};

// One simulated gateway: the device side of the protocol as pure logic. It
// owns no socket and no timer; the caller passes the time, which keeps the
// restart and bootloader windows testable without waiting.
class SimDevice
{
public:
    explicit SimDevice(DeviceModel model);

    const DeviceModel &model() const { return m_model; }
    QString currentType() const;
    bool inBootloader() const { return m_mode == Mode::bootloader; }
    const NetworkConfiguration &configuration() const { return m_configuration; }
    const QList<ParameterModel> &parameters() const { return m_parameters; }
    const std::optional<QByteArray> &key() const { return m_key; }

    // nullopt when the request names another device.
    std::optional<Handling> handle(const UdpRequest &request, qint64 nowMs);

private:
    enum class Mode
    {
        firmware,
        bootloader
    };
    enum class After
    {
        nothing,
        restart,
        enterBootloader,
        finishUpdate,
        factoryReset,
        vanish
    };

    struct Result
    {
        ReturnCode code = ReturnCode::error;
        QByteArray payload;
        QString reason; // set when refused
        After after = After::nothing;
    };
    static Result done(ReturnCode code, QByteArray payload = {}, After after = After::nothing)
    {
        return Result{code, std::move(payload), {}, after};
    }
    static Result refused(QString reason)
    {
        return Result{ReturnCode::error, {}, std::move(reason), After::nothing};
    }

    bool addressedBy(const UdpRequest &request, qint64 nowMs) const;
    bool isProtected(UdpOpcode opcode) const;
    Result execute(UdpOpcode opcode, QByteArrayView payload, qsizetype fillerWindow);
    Result executeInBootloader(UdpOpcode opcode, QByteArrayView payload, qsizetype fillerWindow);
    Result setConfig(QByteArrayView payload, qsizetype fillerWindow);
    Result setParameters(QByteArrayView payload, qsizetype fillerWindow, bool enveloped);
    Result writeUpdate(QByteArrayView payload, qsizetype fillerWindow);
    QByteArray structurePayload() const;
    QByteArray valuesPayload(const QList<ParameterModel> &parameters) const;
    void applyAfter(After after, qint64 nowMs);
    void restoreFactoryState();
    QList<OutgoingReply> shapeReplies(const UdpRequest &request, UdpOpcode answered,
                                      const Result &result, bool faulty) const;

    DeviceModel m_model;
    Mode m_mode = Mode::firmware;
    qint64 m_offlineUntil = 0;
    QString m_version;
    NetworkConfiguration m_configuration;
    QList<ParameterModel> m_parameters;
    std::optional<QByteArray> m_key;
    // The vector of the last challenge. It survives the jump into the
    // bootloader, because an upload that began encrypted goes on with it.
    std::optional<QByteArray> m_challengeVector;
    bool m_keyExchangeArmed = false;
    bool m_updateStarted = false;
    bool m_vanished = false;
    qint64 m_nextBlock = 0;
    quint64 m_faultCounter = 0;
};
