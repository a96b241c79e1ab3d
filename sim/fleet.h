#pragma once

#include "deviceconfigurationparameter.h"
#include "ipv4address.h"
#include "networkaddress.h"
#include "networkconfiguration.h"
#include "udpdevice.h"
#include "udpopcode.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>

// Which lab segment a fleet lives on. The two lab segments beside the
// application are 198.18.0.0/16 and 198.19.0.0/16; the third,
// 198.19.128.0/17, lies behind a router, where no broadcast or multicast of
// the application arrives (segment 2 stays below 198.19.126.0, which holds
// the router's link). Loopback plays unicast-only devices on 127.0.0.0/8 for
// quick runs outside the lab.
enum class Segment
{
    first,
    second,
    routed,
    loopback
};

QString segmentName(Segment segment); // "1", "2", "3", "loopback"
// The lab's own address on the segment, which no device may take.
Ipv4Address segmentHostAddress(Segment segment);
bool segmentContains(Segment segment, Ipv4Address address);

enum class MalformedReply
{
    none,
    truncated,
    unterminated,
    unknownResultCode,
    protocol1
};

// Ways a device misbehaves on purpose. They apply to the requests whose
// opcode (the inner one for envelopes) is in `opcodes`, or to all when empty.
struct FaultSwitches
{
    bool silent = false;
    bool answerError = false;
    int delayMs = 0;
    bool successInsteadOfReboot = false;
    bool wrongBlockIndex = false;
    int dropEvery = 0; // 0: never
    MalformedReply malformed = MalformedReply::none;
    bool answerTwice = false;
    // After acknowledging this many blocks of an upload the device drops off
    // the network for its restart time and comes back in its bootloader,
    // once per run; 0: never.
    int vanishAfterBlocks = 0;
    QList<UdpOpcode> opcodes;

    bool appliesTo(UdpOpcode opcode) const { return opcodes.isEmpty() || opcodes.contains(opcode); }
};

struct ParameterModel
{
    // `data` holds the value as the device stores it: quint32, bool, or for
    // texts a Latin-1 QString whose characters are the stored bytes.
    DeviceConfigurationParameter parameter;
    QString typeText; // the type as the fleet and the structure text spell it
};

struct BootloaderModel
{
    int entryMs = 2000;   // silence between enterBootloader and the bootloader answering
    QString version;      // identify version text while in the bootloader
    QString firmwareFile; // empty: blocks are not compared
    QList<QByteArray> expectedBlocks;
    int blockCount = 0;         // 0: no block is known to be the last
    QString versionAfterUpdate; // empty: the version stays
};

struct DeviceModel
{
    QString deviceType;
    QString serialNumber;
    QString version;
    Ipv4Address address; // where the device answers from
    quint8 protocolVersion = 2;
    QList<ServiceEntry> services;
    NetworkAddress networkAddress; // what getNetworkAddress reports
    // dnsName holds the stored bytes one per character, as it goes on the wire.
    NetworkConfiguration configuration;
    QList<ParameterModel> parameters;
    std::optional<QByteArray> key;
    QList<UdpOpcode> protectedOpcodes;
    int restartMs = 3000;
    BootloaderModel bootloader;
    FaultSwitches faults;
};

struct Fleet
{
    QString path;
    Segment segment = Segment::first;
    QList<DeviceModel> devices;
};

// A fleet that cannot be played. The message names the file, the device and
// the field, and never repeats a key.
class FleetError : public std::runtime_error
{
public:
    explicit FleetError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// Reads and checks a fleet file; relative firmware paths are taken from the
// fleet file's folder. Throws FleetError.
Fleet loadFleet(const QString &path);

// The same from bytes already read; `path` only names the file in messages.
Fleet parseFleet(const QByteArray &json, const QString &path, const QString &baseDir);

// Reply header size for a device, used to check that its replies fit a datagram.
qsizetype replyHeaderSize(const QString &deviceType, const QString &serialNumber);
