/*
 * Plays one gateway as a state machine: a decoded request and the current time go in, replies
 * ready to send come out. A request passes an address check, the opening of an envelope, the
 * faults and then the firmware or bootloader commands; the reply is built before any restart or
 * mode change takes effect. Configuration, parameters, key, mode and upload progress persist
 * between calls. There are no timers: being offline is a comparison of the given time with a
 * stored one. Some requests need a predecessor: an envelope a challenge, keyExchange an
 * initKeyExchange, and a block both enterBootloader and initUpdate.
 */
#include "simdevice.h"

#include "bytereader.h"
#include "envelope.h"
#include "protocolconstants.h"
#include "protocolerror.h"
#include "simtext.h"
#include "udpresponse.h"

#include <QHash>
#include <QRandomGenerator>

#include <array>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype kVectorSize = 16;
// Both marks are held as char so that they compare equal to payload bytes even where char is
// signed; there a char holding 0xFD is negative and never equals the int 0xFD.
constexpr char kRecordEnd = char(0xFD);
constexpr char kEscape = char(0xFC);
// The filler that pads an envelope to whole blocks can be up to 15 bytes, and
// the inner payload has no length: whatever a payload reader does not consume
// may be filler, but no more than this.
constexpr qsizetype kEnvelopeFiller = 15;
// Length of the deliberately unterminated reply: past the 256 bytes a client
// pads to, so the missing terminators make it run off the end.
constexpr qsizetype kUnterminatedLength = 300;
constexpr quint8 kUnknownResultCode = 7;

// Fills four 32-bit words from the system's random source. The returned array copies the bytes, so
// the local words may go out of scope.
QByteArray freshVector()
{
    std::array<quint32, kVectorSize / 4> words;
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    return QByteArray(reinterpret_cast<const char *>(words.data()), kVectorSize);
}

// Outside an envelope the window is 0, so nothing may be left over. A negative count means the
// payload is shorter than its content should be, and fails as well.
bool onlyFiller(qsizetype leftOver, qsizetype fillerWindow)
{
    return leftOver >= 0 && leftOver <= fillerWindow;
}

// The start cannot be worked out from the sizes of earlier records, because an escaped byte takes
// two bytes in the payload and one in `bytes`.
struct RawRecord
{
    QByteArray bytes; // unescaped
    qsizetype start;  // offset of its first byte in the escaped payload
};

// Like splitValueRecords, but keeps where each record began and where the
// unterminated tail starts, which the filler rule needs.
QList<RawRecord> splitRecords(QByteArrayView payload, qsizetype *tailStart)
{
    QList<RawRecord> records;
    RawRecord current{{}, 0};
    // An escaped byte travels with its top bit cleared: 00 05 FC 7D 00 FD gives one record 00 05
    // FD 00 with start 0, as 7D | 80 is FD. The tail then starts at 6, the payload's size, so it
    // is empty.
    for (qsizetype i = 0; i < payload.size(); ++i) {
        const char b = payload[i];
        if (b == kRecordEnd) {
            records.append(current);
            current = RawRecord{{}, i + 1};
        } else if (b == kEscape) {
            // An escape as the very last byte has nothing to restore. It adds no byte and remains
            // part of the unterminated tail.
            if (++i < payload.size())
                current.bytes.append(static_cast<char>(payload[i] | 0x80));
        } else {
            current.bytes.append(b);
        }
    }
    *tailStart = current.start;
    return records;
}

// Checks one value record against the parameter list and gives the value as
// the device stores it, or the reason to refuse it.
QString checkRecord(const RawRecord &record, const QList<ParameterModel> &parameters,
                    bool enveloped, qsizetype *index, QVariant *value)
{
    const QByteArray &r = record.bytes;
    if (r.size() < 2)
        return u"a value record shorter than its id"_s;
    // Ids are signed and big-endian: FF FE is -2. The casts to quint8 keep a byte above 7F from
    // being sign-extended into the upper half.
    const auto id = static_cast<qint16>((quint8(r[0]) << 8) | quint8(r[1]));
    *index = -1;
    for (qsizetype i = 0; i < parameters.size(); ++i) {
        if (parameters[i].parameter.id == id)
            *index = i;
    }
    if (*index < 0)
        return u"no parameter has id %1"_s.arg(id);
    const DeviceConfigurationParameter &p = parameters[*index].parameter;
    // The lengths include the two id bytes, so a uInt8 needs 3, a uInt16 4 and a uInt32 6.
    const auto wrongLength = [&](int needed) {
        return u"the record of parameter %1 (%2) has %3 bytes, not %4"_s.arg(id)
            .arg(dataTypeName(p.dataType))
            .arg(r.size())
            .arg(needed);
    };
    switch (p.dataType) {
    case DataType::uInt8:
        if (r.size() != 3)
            return wrongLength(3);
        *value = static_cast<quint32>(quint8(r[2]));
        // An empty string means the record was accepted; setParameters() uses the value in that
        // case alone.
        return {};
    case DataType::uInt16:
        if (r.size() != 4)
            return wrongLength(4);
        *value = static_cast<quint32>((quint8(r[2]) << 8) | quint8(r[3]));
        return {};
    case DataType::uInt32: {
        if (r.size() != 6)
            return wrongLength(6);
        ByteReader in(r);
        in.skip(2);
        *value = in.u32be();
        return {};
    }
    case DataType::Bool:
        if (r.size() != 3)
            return wrongLength(3);
        if (r[2] != '\0' && r[2] != '\1')
            return u"the bool value of parameter %1 is %2, not 0 or 1"_s.arg(id).arg(quint8(r[2]));
        *value = r[2] == '\1';
        return {};
    case DataType::string:
    case DataType::stringenc: {
        if (p.dataType == DataType::stringenc && !enveloped)
            return u"the encrypted parameter %1 came outside an envelope"_s.arg(id);
        if (r.size() < 3 || r.back() != '\0')
            return u"the text of parameter %1 has no terminator"_s.arg(id);
        // Drops the two id bytes and the terminator: 00 07 61 62 00 leaves "ab". A record of 3
        // bytes is a valid empty text.
        const QByteArray text = r.sliced(2, r.size() - 3);
        if (text.contains('\0'))
            return u"the text of parameter %1 has a NUL inside"_s.arg(id);
        // A negative maximum means no limit. The length is counted in unescaped bytes without the
        // terminator.
        if (p.maxLength >= 0 && text.size() > p.maxLength) {
            return u"the text of parameter %1 has %2 bytes, more than its maximum %3"_s.arg(id)
                .arg(text.size())
                .arg(p.maxLength);
        }
        *value = QString::fromLatin1(text);
        return {};
    }
    }
    return u"unknown data type"_s;
}

} // namespace

QString routeName(Route route)
{
    switch (route) {
    case Route::unicast:
        return u"unicast"_s;
    case Route::broadcast:
        return u"broadcast"_s;
    case Route::multicast:
        break;
    }
    return u"multicast"_s;
}

SimDevice::SimDevice(DeviceModel model) : m_model(std::move(model))
{
    // The version is set here and not in restoreFactoryState(), so a factory reset keeps the
    // version an update has brought.
    m_version = m_model.version;
    restoreFactoryState();
}

// Undoes what setConfig, setDeviceSpecificConfig and keyExchange changed by copying from m_model,
// which therefore must stay unmodified. Mode and offline time are left to applyAfter().
void SimDevice::restoreFactoryState()
{
    m_configuration = m_model.configuration;
    m_parameters = m_model.parameters;
    m_key = m_model.key;
}

// Used both to match requests and to fill replies, so in the bootloader a request that names the
// plain firmware type is not matched once the device is back online.
QString SimDevice::currentType() const
{
    return m_mode == Mode::bootloader ? m_model.deviceType + u"Bl"_s : m_model.deviceType;
}

bool SimDevice::addressedBy(const UdpRequest &request, qint64 nowMs) const
{
    if (request.serialNumber != kAnyDevice && request.serialNumber != m_model.serialNumber)
        return false;
    if (request.deviceTypeId == kAnyDevice || request.deviceTypeId == currentType())
        return true;
    // While it restarts the device answers nothing, but a request with the
    // type it had a moment ago is still meant for it; the trace shows that.
    return nowMs < m_offlineUntil && (request.deviceTypeId == m_model.deviceType ||
                                      request.deviceTypeId == m_model.deviceType + u"Bl"_s);
}

bool SimDevice::isProtected(UdpOpcode opcode) const
{
    // The flag comes from the live configuration, so a setConfig can switch protection on or off
    // for the very next request.
    return m_configuration.networkEncryption && m_model.protectedOpcodes.contains(opcode);
}

std::optional<Handling> SimDevice::handle(const UdpRequest &request, qint64 nowMs)
{
    // No value means the request was for another device. A Handling without replies means it was
    // for this one, which stays quiet.
    if (!addressedBy(request, nowMs))
        return std::nullopt;
    Handling h;
    if (nowMs < m_offlineUntil) {
        h.outcome = u"offline"_s;
        return h;
    }

    UdpOpcode opcode = request.opcode;
    QByteArray payload = request.payload;
    bool enveloped = false;
    if (opcode == UdpOpcode::crypt) {
        // Preset for the early returns below, which send no reply; an envelope that opens gets its
        // real outcome further down.
        h.outcome = u"envelopeRejected"_s;
        if (!m_key) {
            h.reason = u"the device has no key"_s;
            return h;
        }
        if (!m_challengeVector) {
            h.reason = u"no challenge was issued since the device started"_s;
            return h;
        }
        // Two kinds of failure are told apart: an exception for an envelope that cannot be read,
        // and an empty result when the marker does not match.
        std::optional<OpenedEnvelope> opened;
        try {
            opened = openEnvelope(ChallengeCipher{*m_key, *m_challengeVector}, request.payload);
        } catch (const ProtocolError &e) {
            h.reason = QString::fromStdString(e.what());
            return h;
        }
        if (!opened) {
            // Only the key decides this: with CBC the vector changes the
            // random first block alone, never the marker behind it.
            h.reason = u"the marker does not match: wrong key"_s;
            return h;
        }
        // From here on opcode and payload are the inner ones, so faults and commands treat an
        // enveloped request like a plain one. request.opcode still says crypt.
        opcode = opened->innerOpcode;
        payload = opened->innerPayload;
        enveloped = true;
        h.innerOpcode = opcode;
        h.innerLength = payload.size();
    }

    const bool faulty = m_model.faults.appliesTo(opcode);
    // The counter advances just for requests the faults apply to, so with dropEvery 3 the third,
    // sixth and ninth of those are lost. A dropped request is not executed and changes no other
    // state.
    if (faulty && m_model.faults.dropEvery > 0 &&
        ++m_faultCounter % quint64(m_model.faults.dropEvery) == 0) {
        h.outcome = u"dropped"_s;
        return h;
    }
    if (faulty && m_model.faults.silent) {
        h.outcome = u"silent"_s;
        return h;
    }

    Result result;
    if (faulty && m_model.faults.answerError) {
        result.reason = u"answerError fault"_s;
    } else if (!enveloped && isProtected(opcode)) {
        // The protected request is not executed. The client gets the new vector as payload and has
        // to send the request again in an envelope; the vector is kept to open that one.
        m_challengeVector = freshVector();
        result.code = ReturnCode::encryption;
        result.payload = *m_challengeVector;
    } else if (opcode == UdpOpcode::crypt) {
        result.reason = u"an envelope inside an envelope"_s;
    } else {
        // A nonzero window also tells execute() that the request came in an envelope.
        const qsizetype window = enveloped ? kEnvelopeFiller : 0;
        result = m_mode == Mode::bootloader ? executeInBootloader(opcode, payload, window)
                                            : execute(opcode, payload, window);
    }
    h.outcome = result.code == ReturnCode::encryption ? u"challenged"_s
                : result.code == ReturnCode::error    ? u"refused"_s
                                                      : u"answered"_s;
    h.reason = result.reason;
    // Must come before applyAfter(): the reply carries currentType(), and after enterBootloader
    // has switched the mode it would already bear the "Bl" name.
    h.replies = shapeReplies(request, opcode, result, faulty);
    applyAfter(result.after, nowMs);
    return h;
}

// Runs one firmware command. Changes to stored settings happen here at once, while restarts and
// mode changes are merely noted in the result for applyAfter().
SimDevice::Result SimDevice::execute(UdpOpcode opcode, QByteArrayView payload,
                                     qsizetype fillerWindow)
{
    // Reads and actions that carry no payload of their own.
    const bool noPayload = onlyFiller(payload.size(), fillerWindow);
    const auto unexpected = [&] {
        return refused(u"unexpected payload of %1 bytes"_s.arg(payload.size()));
    };
    const auto plainRead = [&](QByteArray answer) {
        return noPayload ? done(ReturnCode::success, std::move(answer)) : unexpected();
    };
    const auto plainAction = [&](ReturnCode code, After after) {
        return noPayload ? done(code, {}, after) : unexpected();
    };

    switch (opcode) {
    case UdpOpcode::identify:
        return plainRead(identifyPayload(m_version, m_model.services));
    case UdpOpcode::getNetworkAddress:
        return plainRead(networkAddressPayload(m_model.networkAddress));
    case UdpOpcode::getConfig:
        return plainRead(getConfigPayload(m_configuration));
    case UdpOpcode::setConfig:
        return setConfig(payload, fillerWindow);
    case UdpOpcode::getDeviceSpecificConfigStructure:
        return plainRead(structurePayload());
    case UdpOpcode::getDeviceSpecificConfig:
        // The client asks for all values with a single "*".
        if (payload.isEmpty() || payload[0] != '*' || !onlyFiller(payload.size() - 1, fillerWindow))
            return refused(u"the value read must ask for \"*\""_s);
        return done(ReturnCode::success, valuesPayload(m_parameters));
    case UdpOpcode::setDeviceSpecificConfig:
        // The last argument says whether the request was enveloped, which decides if encrypted
        // texts are accepted. It is derived from the window, so that must stay 0 for plain
        // requests.
        return setParameters(payload, fillerWindow, fillerWindow > 0);
    case UdpOpcode::reboot:
        return plainAction(ReturnCode::reboot, After::restart);
    case UdpOpcode::factoryReset:
        return plainAction(ReturnCode::reboot, After::factoryReset);
    case UdpOpcode::enterBootloader:
        return plainAction(ReturnCode::success, After::enterBootloader);
    case UdpOpcode::initKeyExchange: {
        // An unexpected payload is refused without arming the exchange.
        Result r = plainAction(ReturnCode::success, After::nothing);
        if (r.code == ReturnCode::success)
            m_keyExchangeArmed = true;
        return r;
    }
    case UdpOpcode::keyExchange: {
        // Reading the flag also clears it, so one initKeyExchange allows one attempt. A key
        // refused for its size needs a new initKeyExchange too.
        const bool armed = std::exchange(m_keyExchangeArmed, false);
        if (!armed)
            return refused(u"keyExchange without initKeyExchange"_s);
        // In an envelope 16 to 31 bytes pass, the key and up to 15 of filler; outside one it must
        // be exactly 16.
        if (payload.size() < 16 || !onlyFiller(payload.size() - 16, fillerWindow))
            return refused(u"a new key has 16 bytes, not %1"_s.arg(payload.size()));
        m_key = payload.first(16).toByteArray();
        // setConfig() carries this flag over unchanged, so after a key exchange it stays false
        // until a factory reset restores the model's value.
        m_configuration.defaultKeyActive = false;
        return done(ReturnCode::success);
    }
    case UdpOpcode::initUpdate:
    case UdpOpcode::writeUpdate:
        return refused(u"not in the bootloader"_s);
    case UdpOpcode::crypt:
        break;
    }
    return refused(u"not supported"_s);
}

// Bootloader commands that carry an unexpected payload break out to the refusal at the end;
// opcodes it does not know are refused in the default branch.
SimDevice::Result SimDevice::executeInBootloader(UdpOpcode opcode, QByteArrayView payload,
                                                 qsizetype fillerWindow)
{
    const bool noPayload = onlyFiller(payload.size(), fillerWindow);
    switch (opcode) {
    case UdpOpcode::identify:
        // A bootloader announces itself, not the firmware's services.
        if (!noPayload)
            break;
        return done(ReturnCode::success, identifyPayload(m_model.bootloader.version, {}));
    case UdpOpcode::initUpdate:
        if (!noPayload)
            break;
        // Also valid in the middle of an upload: it starts again at block 0.
        m_updateStarted = true;
        m_nextBlock = 0;
        return done(ReturnCode::success);
    case UdpOpcode::writeUpdate:
        return writeUpdate(payload, fillerWindow);
    case UdpOpcode::reboot:
        if (!noPayload)
            break;
        return done(ReturnCode::reboot, {}, After::restart);
    default:
        return refused(opcodeName(opcode) + u" is not available in the bootloader"_s);
    }
    return refused(u"unexpected payload of %1 bytes"_s.arg(payload.size()));
}

SimDevice::Result SimDevice::writeUpdate(QByteArrayView payload, qsizetype fillerWindow)
{
    if (!m_updateStarted)
        return refused(u"writeUpdate before initUpdate"_s);
    if (payload.size() < 4)
        return refused(u"a block needs its 4-byte header"_s);
    ByteReader in(payload);
    // The header is index and length, both big-endian: 00 02 00 80 announces block 2 with 128
    // bytes. A length beyond what was received makes the difference below negative, and the block
    // is refused.
    const quint16 index = in.u16be();
    const quint16 length = in.u16be();
    if (!onlyFiller(in.remaining() - length, fillerWindow))
        return refused(
            u"block %1 says %2 bytes but carries %3"_s.arg(index).arg(length).arg(in.remaining()));
    const QByteArray block = in.bytes(length);
    // The wire index has 16 bits while the counter goes on, so after block 65535 index 0 is due
    // again. The comparison with the firmware uses the full counter.
    const auto due = static_cast<quint16>(m_nextBlock & 0xFFFF);
    // A repeated block is refused too, as the counter has moved on. A refusal leaves the counter
    // alone, so the block that is due can still follow.
    if (index != due)
        return refused(u"block %1 came where block %2 was due"_s.arg(index).arg(due));
    const BootloaderModel &expected = m_model.bootloader;
    if (!expected.expectedBlocks.isEmpty()) {
        // Has to precede the comparison below, which indexes the list with the counter.
        if (m_nextBlock >= expected.expectedBlocks.size())
            return refused(
                u"the firmware has only %1 blocks"_s.arg(expected.expectedBlocks.size()));
        if (block != expected.expectedBlocks[m_nextBlock])
            return refused(u"block %1 differs from the firmware file"_s.arg(m_nextBlock));
    }
    // The counter now equals the number of accepted blocks: with blockCount 10, block 9 raises it
    // to 10 and finishes the update. This is tested before the vanish fault, so a last block
    // completes the update even when both numbers agree.
    ++m_nextBlock;
    const QByteArray echo = payload.first(2).toByteArray();
    if (expected.blockCount > 0 && m_nextBlock == expected.blockCount)
        return done(ReturnCode::reboot, echo, After::finishUpdate);
    const int vanishAfter = m_model.faults.vanishAfterBlocks;
    if (vanishAfter > 0 && !m_vanished && m_nextBlock == vanishAfter)
        return done(ReturnCode::success, echo, After::vanish);
    return done(ReturnCode::success, echo);
}

SimDevice::Result SimDevice::setConfig(QByteArrayView payload, qsizetype fillerWindow)
{
    // The write form: five addresses, the DHCP/Auto IP byte, the encryption
    // byte and the name with its terminator; no key flag, no extra byte.
    if (payload.size() < 23)
        return refused(u"a network configuration of %1 bytes is too short"_s.arg(payload.size()));
    ByteReader in(payload);
    // Works on a copy, so a refusal further down leaves the old configuration whole, and fields
    // missing from the write form keep their values. The minimum of 23 is 20 address bytes, two
    // option bytes and the terminator of an empty name.
    NetworkConfiguration c = m_configuration;
    c.ipAddress.value = in.u32be();
    c.defaultGateway.value = in.u32be();
    c.subnetMask.value = in.u32be();
    c.preferredDNS.value = in.u32be();
    c.alternativeDNS.value = in.u32be();
    const quint8 options = in.u8();
    const quint8 encryption = in.u8();
    if (options > 3)
        return refused(u"the DHCP/Auto IP byte is %1"_s.arg(options));
    if (encryption > 1)
        return refused(u"the encryption byte is %1"_s.arg(encryption));
    const QByteArrayView rest = payload.sliced(in.position());
    const qsizetype end = rest.indexOf('\0');
    if (end < 0)
        return refused(u"the DNS name has no terminator"_s);
    // For "gw" and its terminator, end is 2 and 3 - 2 - 1 leaves 0 bytes over.
    if (!onlyFiller(rest.size() - end - 1, fillerWindow))
        return refused(u"%1 bytes follow the DNS name"_s.arg(rest.size() - end - 1));
    // Bit 0 is DHCP and bit 1 Auto IP: 2 sets Auto IP alone, 3 sets both.
    c.dhcp = options & 1;
    c.autoIp = options & 2;
    c.networkEncryption = encryption == 1;
    c.dnsName = QString::fromLatin1(rest.first(end));
    m_configuration = c;
    return done(ReturnCode::success);
}

SimDevice::Result SimDevice::setParameters(QByteArrayView payload, qsizetype fillerWindow,
                                           bool enveloped)
{
    qsizetype tailStart = 0;
    const QList<RawRecord> records = splitRecords(payload, &tailStart);
    // Filler could by chance contain 0xFD and so look like a record: a
    // record that does not check out and begins where filler may begin ends
    // the payload instead of refusing it.
    const qsizetype fillerStart = payload.size() - fillerWindow;
    if (tailStart < fillerStart)
        return refused(u"%1 bytes follow the last record"_s.arg(payload.size() - tailStart));

    // All records go into a copy that replaces m_parameters at the end, so one bad record leaves
    // every value as it was. If an id occurs twice, the later record wins.
    QList<ParameterModel> updated = m_parameters;
    for (const RawRecord &record : records) {
        qsizetype index = -1;
        QVariant value;
        const QString problem = checkRecord(record, updated, enveloped, &index, &value);
        if (!problem.isEmpty()) {
            if (record.start >= fillerStart)
                break;
            return refused(problem);
        }
        updated[index].parameter.data = value;
    }
    // A later getDeviceSpecificConfig sends all values in one datagram, so the new set is measured
    // with its reply header before it is stored.
    if (replyHeaderSize(currentType(), m_model.serialNumber) + valuesPayload(updated).size() >
        kMaxDatagramSize) {
        return refused(u"the values would not fit a reply any more"_s);
    }
    m_parameters = updated;
    return done(ReturnCode::success);
}

QByteArray SimDevice::structurePayload() const
{
    QString text;
    for (const auto &model : m_parameters) {
        const auto &p = model.parameter;
        // A name "host" with id 4, type text "string" and maximum 32 becomes "host,4,string,32;".
        // Without a maximum the last field is left out.
        text += p.name + u',' + QString::number(p.id) + u',' + model.typeText;
        if (p.maxLength >= 0)
            text += u',' + QString::number(p.maxLength);
        text += u';';
    }
    return text.toLatin1();
}

// Takes the list as an argument so that setParameters() can measure values it has not stored yet.
QByteArray SimDevice::valuesPayload(const QList<ParameterModel> &parameters) const
{
    QByteArray out;
    for (const auto &model : parameters) {
        const DeviceConfigurationParameter &p = model.parameter;
        // Encrypted texts are never disclosed, whatever they hold. A plain
        // text goes back as the very bytes it was sent, held one per
        // character, whatever encoding the sender used.
        if (p.dataType == DataType::stringenc)
            out += encodeTextRecord(p.id, QByteArray(kHiddenTextLength, '?'));
        else if (p.dataType == DataType::string)
            out += encodeTextRecord(p.id, p.data.toString().toLatin1());
        else
            out += encodeParameterValue(p);
        out += kRecordEnd;
    }
    return out;
}

// Cases that break go on to the common restart at the end; those that return skip it and set their
// own offline time.
void SimDevice::applyAfter(After after, qint64 nowMs)
{
    switch (after) {
    case After::nothing:
        return;
    case After::enterBootloader:
        // The mode changes at once although the device stays silent for entryMs; addressedBy()
        // accepts both type names during that gap.
        m_mode = Mode::bootloader;
        m_updateStarted = false;
        m_keyExchangeArmed = false;
        m_offlineUntil = nowMs + m_model.bootloader.entryMs;
        return;
    case After::factoryReset:
        restoreFactoryState();
        break;
    case After::finishUpdate:
        if (!m_model.bootloader.versionAfterUpdate.isEmpty())
            m_version = m_model.bootloader.versionAfterUpdate;
        break;
    case After::restart:
        break;
    case After::vanish:
        // Power lost halfway through: the half-written firmware cannot run,
        // so the bootloader is what comes back, waiting for a new upload.
        m_vanished = true;
        // The mode needs no change, since vanishing comes from writeUpdate() and so from the
        // bootloader. Clearing this flag makes a new initUpdate necessary.
        m_updateStarted = false;
        m_challengeVector.reset();
        m_offlineUntil = nowMs + m_model.restartMs;
        return;
    }
    // A restart forgets everything that lives only in memory.
    m_mode = Mode::firmware;
    m_updateStarted = false;
    m_keyExchangeArmed = false;
    m_challengeVector.reset();
    // At time 10000 with a restart of 3000 ms, requests up to 12999 find the device offline and
    // one at 13000 is answered.
    m_offlineUntil = nowMs + m_model.restartMs;
}

// Builds the datagram from the result and bends it as the faults demand. It changes no device
// state, so the effects of a request stay the same however its reply is distorted.
QList<OutgoingReply> SimDevice::shapeReplies(const UdpRequest &request, UdpOpcode answered,
                                             const Result &result, bool faulty) const
{
    const FaultSwitches &f = m_model.faults;
    OutgoingReply reply;
    reply.opcode = answered;
    reply.returnCode = result.code;

    UdpResponse response;
    response.protocol = static_cast<qint8>(m_model.protocolVersion);
    response.senderId = request.senderId;
    response.senderCounter = request.senderCounter;
    response.deviceTypeId = currentType();
    response.serialNumber = m_model.serialNumber;
    response.returnCode = result.code;
    response.payload = result.payload;

    // Changes the reply alone: handle() takes the aftereffect from the result, so the device still
    // restarts.
    if (faulty && f.successInsteadOfReboot && response.returnCode == ReturnCode::reboot) {
        response.returnCode = ReturnCode::success;
        reply.returnCode = ReturnCode::success;
        reply.faults << u"successInsteadOfReboot"_s;
    }
    if (faulty && f.wrongBlockIndex && answered == UdpOpcode::writeUpdate &&
        response.payload.size() >= 2) {
        const auto index =
            static_cast<quint16>((quint8(response.payload[0]) << 8) | quint8(response.payload[1]));
        // The wrong index is the real one plus one, with carry and wrap: 00 FF becomes 01 00, and
        // FF FF becomes 00 00.
        const auto wrong = static_cast<quint16>(index + 1);
        response.payload[0] = static_cast<char>(wrong >> 8);
        response.payload[1] = static_cast<char>(wrong & 0xFF);
        reply.faults << u"wrongBlockIndex"_s;
    }

    const MalformedReply malformed = faulty ? f.malformed : MalformedReply::none;
    switch (malformed) {
    case MalformedReply::none:
        reply.datagram = encodeResponse(response);
        break;
    case MalformedReply::protocol1:
        response.protocol = 1;
        reply.datagram = encodeResponse(response);
        break;
    case MalformedReply::unknownResultCode:
        reply.datagram = encodeResponse(response);
        // The result code is the byte right before the payload: in a datagram of 60 bytes with a
        // payload of 10 it is at offset 49.
        reply.datagram[reply.datagram.size() - response.payload.size() - 1] =
            static_cast<char>(kUnknownResultCode);
        break;
    case MalformedReply::truncated:
        // Ends right after the serial number's terminator: no reserved
        // bytes, no result code, no payload.
        reply.datagram = encodeResponse(response);
        reply.datagram.chop(response.payload.size() + 3);
        break;
    case MalformedReply::unterminated: {
        // Keeps the bytes in front of the type text, 5 from protocol 2 on and 1 before that, then
        // appends both texts without their terminators.
        QByteArray d = encodeResponse(response).first(response.protocol >= 2 ? 5 : 1);
        d += response.deviceTypeId.toLatin1();
        d += response.serialNumber.toLatin1();
        while (d.size() < kUnterminatedLength)
            d += 'X';
        reply.datagram = d;
        break;
    }
    }
    if (malformed != MalformedReply::none) {
        static const QHash<MalformedReply, QString> names = {
            {MalformedReply::truncated, u"truncated"_s},
            {MalformedReply::unterminated, u"unterminated"_s},
            {MalformedReply::unknownResultCode, u"unknownResultCode"_s},
            {MalformedReply::protocol1, u"protocol1"_s},
        };
        reply.faults << u"malformed:"_s + names.value(malformed);
    }

    if (faulty && f.delayMs > 0) {
        // The delay is just recorded in the reply. State changes do not wait for it, so a restart
        // begins before the delayed reply is due.
        reply.delayMs = f.delayMs;
        reply.faults << u"delay"_s;
    }
    QList<OutgoingReply> replies{reply};
    if (faulty && f.answerTwice) {
        // Marked before copying, so both replies carry the note, the same datagram and the same
        // delay.
        replies[0].faults << u"answerTwice"_s;
        replies.append(replies[0]);
    }
    return replies;
}
