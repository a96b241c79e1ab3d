// The device operations and their controllers against kelvarion-devicesim
// over real sockets in the private lab. Every case checks the device's side
// afterwards, through the simulator's trace (what arrived, how, and what the
// device made of it) or by reading the device again, not only the outcome
// the controller published. The fleet is tests/operations/fleets/operations.json.
#include "labtest.h"
#include "testsupport.h"

#include "changeaeskeycontroller.h"
#include "devicereads.h"
#include "firmwareupdate.h"
#include "firmwareupload.h"
#include "firmwareuploadcontroller.h"
#include "networksettingscontroller.h"
#include "protocolconstants.h"
#include "restartcontroller.h"
#include "requestexchange.h"
#include "securitykey.h"
#include "specificsettingscontroller.h"
#include "specificsettingsoperation.h"

#include <QFile>
#include <QTemporaryDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkInterface>
#include <QScopeGuard>
#include <QSet>

#include <qcoro/qcorotimer.h>

using namespace Qt::StringLiterals;
using testsupport::runTask;

namespace {

// KELVARION_TEST_DATA has to be a string literal: the compiler joins it with the file name, so a
// variable or function call would not build here.
const QString kFirmware = QStringLiteral(KELVARION_TEST_DATA "/seventeen-blocks.orvu");
// labDevice() starts every record at 2.0.0, so finding this version after the upload shows that
// the device reported something new and not what the record already held.
const QString kVersionAfterUpdate = u"2.1.0"_s;
// The first six values are the steps before any block goes out. From 10 on there is one value per
// block in steps of 5, so block 1 stands for 10 and block 17 for 10 + 16 * 5 = 90. The closing 100
// or -1 is left out, so that the failure rows can append their own ending.
const QList<int> kSeventeenBlockProgress = {1,  2,  5,  6,  7,  9,  10, 15, 20, 25, 30, 35,
                                            40, 45, 50, 55, 60, 65, 70, 75, 80, 85, 90};
// The fleet's bootloaders answer 150 ms after enterBootloader; the upload's
// own 5-second wait is kept for the one run through the controller.
constexpr std::chrono::milliseconds kShortBootloaderWait{400};
// Restarting devices are back after 300 ms.
constexpr int kRestartMs = 300;
// Longest any single operation here may take: one exchange's limit and the
// bootloader wait, with room for a slow machine.
constexpr int kOperationLimitMs = int(kExchangeTimeout.count()) + 6000;

// For addresses written out in the tests: the parse result is dereferenced unchecked, so the text
// must be a valid dotted address.
Ipv4Address ip(const QString &text)
{
    return *Ipv4Address::fromString(text);
}

// The first two set one reachability flag each in labDevice(). identifyAddress sets neither, and
// the request then has to arrive as unicast at the address in identifyFrom.
enum class Way { broadcast, multicast, identifyAddress };

// A device record as a scan of lab0 leaves it. `way` picks the route of
// the discovery-routed requests; everything else goes to its address.
DevicePtr labDevice(const QString &serial, const QString &address, Way way = Way::broadcast)
{
    auto d = std::make_shared<UdpDevice>();
    d->deviceType = u"Orvu-Hub3"_s;
    d->serialNumber = serial;
    d->version = u"2.0.0"_s;
    // The interface index is looked up at run time because the system assigns it. Qt returns 0
    // when no interface is called lab0.
    d->networkInterface = NetworkInterfaceInfo{
        u"lab0"_s, QNetworkInterface::interfaceIndexFromName(u"lab0"_s), ip(u"198.18.0.1"_s)};
    // The same address goes into identifyFrom and networkAddress. networkSettingsWritten later
    // sets them apart to see which of the two a request really follows.
    d->identifyFrom = ip(address);
    // At most one of the two flags is true, so a request that takes the wrong route cannot pass by
    // way of a second permitted one.
    d->reachableByBroadcast = way == Way::broadcast;
    d->reachableByMulticast = way == Way::multicast;
    d->sameSubnet = true;
    d->protocolVersion = 2;
    NetworkAddress a;
    a.ipAddress = ip(address);
    a.subnetMask = ip(u"255.255.0.0"_s);
    a.defaultGateway = ip(u"198.18.0.1"_s);
    d->networkAddress = a;
    return d;
}

// The key store as the client sees it, kept in memory.
class MemoryKeys final : public StoredKeys
{
public:
    // Keyed by serial number and public, so that a case can check what the client stored or
    // removed without going through the client, and can clean up after itself.
    QHash<QString, QByteArray> entries;
    // Stores fail, the entries unchanged, as with a file that cannot take
    // them; removals still work.
    bool refuseStores = false;

    // An unknown serial number gives nullopt, which stays distinct from an entry that holds an
    // empty key.
    std::optional<QByteArray> loadStoredKey(const QString &serialNumber) const override
    {
        const auto it = entries.constFind(serialNumber);
        return it == entries.cend() ? std::nullopt : std::optional<QByteArray>(*it);
    }
    void removeStoredKey(const QString &serialNumber) override { entries.remove(serialNumber); }
    // The arguments are taken by value because this is a coroutine: the copies live in its frame,
    // while references could outlast the caller's objects if it were ever suspended.
    QCoro::Task<bool> storeKey(QString serialNumber, QByteArray key) override
    {
        // False is the answer keyChangedStoreCannotFollow needs: the device has already taken the
        // new key by then, and the old entry is still in the store.
        if (refuseStores)
            co_return false;
        entries.insert(serialNumber, key);
        co_return true;
    }
};

// Puts a key into the record in one of the two states the client tells apart. With `stored` the
// key also counts as verified and has an entry in the store; without it the key is in memory alone
// and unproven. A case that passes true has to remove the entry at its end, since all cases share
// one store.
void lendKey(UdpDevice &device, const QString &text, bool stored, MemoryKeys &keys)
{
    device.aesKey = keyFromText(text);
    device.keyStored = stored;
    device.keyVerified = stored;
    if (stored)
        keys.entries.insert(device.serialNumber, *device.aesKey);
}

// The simulator's trace lines for the requests this client sent one device
// from the moment the mark was made on. A request is known by the client's
// sender id and counter, since the trace is written right after the reply
// has gone out and may still be catching up with earlier requests.
class TraceMark
{
public:
    // Make the mark after the preparing reads and right before the operation under test; otherwise
    // those reads turn up in the opcode lists the cases compare exactly.
    TraceMark(QString serial, const UdpClient &client)
        : m_serial(std::move(serial)),
          m_senderId(client.senderId()),
          m_firstCounter(quint8(client.senderCounter() & 0xFF))
    {
    }

    // Reads the whole trace anew on each call, which lets the QTRY macros poll it until the
    // awaited line has landed. A file that cannot be opened gives an empty list, so a case that
    // expects requests fails on its comparison.
    QList<QJsonObject> since() const
    {
        QList<QJsonObject> lines;
        QFile file(LabTest::labFile(u"operations.trace"_s));
        if (!file.open(QIODevice::ReadOnly))
            return lines;
        for (const QByteArray &text : file.readAll().split('\n')) {
            // The empty piece after the last newline, or a line only half written, parses to an
            // empty object. Its "dir" is then not "in" and the condition below drops it; the next
            // poll sees the line whole.
            const QJsonObject line = QJsonDocument::fromJson(text).object();
            // The difference is taken modulo 256, so it survives the counter's wrap. With a mark
            // at 250, a request numbered 3 gives 3 - 250 = -247, which is 9 as a quint8 and counts
            // as later; number 249 gives 255 and counts as earlier. The limit of 128 splits the
            // circle in half, so a case may send at most 128 requests after its mark before the
            // first ones or the newest ones are misjudged.
            const auto sinceMark = quint8(line[u"counter"_s].toInt() - m_firstCounter);
            if (line[u"dir"_s].toString() == u"in"_s && line[u"device"_s].toString() == m_serial
                && line[u"outcome"_s].toString() != u"notAddressed"_s
                && line[u"senderId"_s].toInteger() == m_senderId && sinceMark < 128)
                lines.append(line);
        }
        return lines;
    }

    // Matches the inner opcode too, so a request sent inside an envelope is found under its own
    // name. firmwareEncrypted counts its blocks this way, although their outer opcode is crypt.
    QList<QJsonObject> since(const QString &opcode) const
    {
        QList<QJsonObject> lines;
        for (const QJsonObject &line : since()) {
            if (line[u"opcode"_s].toString() == opcode || line[u"innerOpcode"_s].toString() == opcode)
                lines.append(line);
        }
        return lines;
    }

private:
    QString m_serial;
    qint64 m_senderId;
    // Just the low eight bits of the client's counter, to match the modulo 256 comparison in
    // since().
    quint8 m_firstCounter;
};

// The trace line of a request lands a moment after its reply.
constexpr int kTraceSettleMs = 2000;

// Length of a request datagram to the device with the given payload size.
qsizetype datagramLength(const UdpDevice &device, qsizetype payloadSize)
{
    // Encodes a request with the same type and serial number but no payload, then adds the
    // payload's size. Taking the real encoder for the fixed part keeps the expected lengths right
    // for serial numbers of different lengths.
    UdpRequest r;
    r.deviceTypeId = device.deviceType;
    r.serialNumber = device.serialNumber;
    return encodeRequest(r).size() + payloadSize;
}

// Turns trace lines into a list that one QCOMPARE can check for content, order and count. A plain
// line gives "setConfig", an envelope around the same request "crypt(setConfig)".
QStringList opcodes(const QList<QJsonObject> &lines)
{
    QStringList names;
    for (const QJsonObject &line : lines) {
        const QString inner = line[u"innerOpcode"_s].toString();
        names.append(inner.isEmpty() ? line[u"opcode"_s].toString() : u"crypt("_s + inner + u')');
    }
    return names;
}

// Runs an upload to its end and returns every progress value in order; a failed upload shows as a
// final -1. The generator is taken by value so that it lives in this coroutine's frame for as long
// as the loop waits on it.
QCoro::Task<QList<int>> collect(QCoro::AsyncGenerator<FirmwareStep> steps)
{
    QList<int> values;
    QCORO_FOREACH(const FirmwareStep &step, steps)
        values.append(step.progress);
    co_return values;
}

FirmwareImage image(const QString &path)
{
    return loadFirmwareImage(path);
}

// Records each state a controller publishes, so a case can check the steps in between and not just
// the last state. Construct it after the controller and before the action, since earlier signals
// are missed. The connection holds this object's address, so it must stay where it was built and
// outlive any further state change.
template<typename State>
struct Published
{
    // Holds emitted states only: the state a controller starts with is absent unless the
    // controller publishes it, as RestartController does on selectDevice().
    QList<State> states;

    template<typename Controller>
    explicit Published(Controller &controller)
    {
        QObject::connect(&controller, &Controller::stateChanged, &controller,
                         [this](const State &state) { states.append(state); });
    }
};

// Stops the whole test program when the parameter is missing. QVERIFY cannot be used here, because
// it leaves the function with a plain return and this one must return a pointer. The pointer goes
// into the device's own map, so writing through it edits the record.
DeviceConfigurationParameter *parameterOf(UdpDevice &device, int id)
{
    DeviceConfigurationParameter *p = device.parameters.find(id);
    if (!p)
        qFatal("the device reported no parameter %d", id);
    return p;
}

// The A-to-E edit on a device that reported the five parameters.
void editAToE(UdpDevice &device)
{
    parameterOf(device, 1)->data = 5u;
    parameterOf(device, 2)->data = u"abc"_s;
    // Parameters 3 and 4 both become empty text, but 4 has sendEmpty switched off in addition, so
    // one edit covers both ways of treating an emptied field.
    parameterOf(device, 3)->data = u""_s;
    parameterOf(device, 4)->data = u""_s;
    parameterOf(device, 4)->sendEmpty = false;
    // An invalid QVariant means no value at all, unlike the empty text above. The parameter is
    // left out of the request, and the read back in specificValuesAToE still finds the device's
    // own 7.
    parameterOf(device, 5)->data = QVariant();
}

} // namespace

// Qt Test runs the slots in the order declared here, and all of them share one client, one key
// store and one running simulator. What a case changes on a device stays changed for later ones.
// Cases that alter a device for good therefore have one of their own, and those that share a
// device either edit different parameters or set the value they check first.
class TestDeviceOperationsLab : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void networkSettingsWritten_data();
    void networkSettingsWritten();
    void networkSettingsEncrypted();
    void networkSettingsFailures_data();
    void networkSettingsFailures();

    void specificValuesAToE_data();
    void specificValuesAToE();
    void specificValuesEscaped();
    void specificValuesEmptyMap();
    void specificValuesUtf8_data();
    void specificValuesUtf8();
    void specificValuesOverLongInBytes();
    void specificValuesLatin1FromOlderTool();

    void keyChanged_data();
    void keyChanged();
    void keyChangeFailures_data();
    void keyChangeFailures();
    void keyChangeBesideOtherExchanges();
    void keyRetention_data();
    void keyRetention();
    void keyChangedStoreCannotFollow();

    void restartAndReset_data();
    void restartAndReset();
    void factoryResetRestoresSettings();

    void firmwareThroughController();
    void firmwareEncrypted();
    void firmwareFailures_data();
    void firmwareFailures();
    void firmwareRefusedBeforeSending_data();
    void firmwareRefusedBeforeSending();

private:
    // Reads the configuration and parameter structure as the settings pages do.
    DevicePtr opened(const QString &serial, const QString &address, Way way = Way::broadcast);

    // Shared with the client by initTestCase(), so a case sees at once what the client stores or
    // removes.
    std::shared_ptr<MemoryKeys> m_keys = std::make_shared<MemoryKeys>();
    std::shared_ptr<UdpClient> m_client = std::make_shared<UdpClient>();
    // Has to stay below m_client: members are initialised in the order of their declaration, and
    // the repository takes the client in its initialiser.
    DeviceRepository m_repository{m_client};
};

void TestDeviceOperationsLab::initTestCase()
{
    KELVARION_SKIP_WITHOUT_LAB();
    // From here on each case works with the same store, so an entry left behind would be visible
    // to the next one. The cases that lend a stored key remove it again when they are done with
    // it.
    m_client->setKeyStore(m_keys);
}

// Returns nullptr when the read does not finish, ends in anything but DeviceRead::read, or leaves
// no configuration. It cannot use QVERIFY itself, as it returns a value, so callers have to verify
// the pointer first; after that they may dereference the configuration.
DevicePtr TestDeviceOperationsLab::opened(const QString &serial, const QString &address, Way way)
{
    DevicePtr device = labDevice(serial, address, way);
    const auto loaded = runTask(::loadConfiguration(m_client, device));
    if (loaded != std::optional(DeviceRead::read) || !device->configuration)
        return nullptr;
    return device;
}

// ---- network settings -------------------------------------------------------

void TestDeviceOperationsLab::networkSettingsWritten_data()
{
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("way");
    QTest::addColumn<QString>("via");

    // Each route has a device of its own, because every row renames its device and the following
    // read compares the whole configuration. The last column is the route the trace must show.
    QTest::newRow("broadcast") << u"NET-BCAST"_s << u"198.18.10.1"_s << int(Way::broadcast) << u"broadcast"_s;
    QTest::newRow("multicast") << u"NET-MCAST"_s << u"198.18.10.2"_s << int(Way::multicast) << u"multicast"_s;
    QTest::newRow("identify address") << u"NET-UNI"_s << u"198.18.10.3"_s << int(Way::identifyAddress) << u"unicast"_s;
}

// Saves an edited configuration through the controller, then checks three things in turn: the
// published status, the single request in the trace with its route and length, and the device's
// own answer to a fresh read.
void TestDeviceOperationsLab::networkSettingsWritten()
{
    QFETCH(QString, serial);
    QFETCH(QString, address);
    QFETCH(int, way);
    QFETCH(QString, via);

    const DevicePtr device = opened(serial, address, static_cast<Way>(way));
    QVERIFY(device);
    // setConfig must not trust the address the device reports.
    device->networkAddress->ipAddress = ip(u"198.18.250.250"_s);
    // A reference into the record, not a copy: the edits below are what save() sends, and it is no
    // longer valid once the configuration is reset further down.
    NetworkConfiguration &c = *device->configuration;
    // setConfig does not carry this byte. It is noted before the write, so that the read at the
    // end can show the device has kept its own.
    const quint8 extraByte = c.extraByte;
    c.dnsName = u"renamed-"_s + serial.toLower();
    c.preferredDNS = ip(u"198.18.0.53"_s);
    c.alternativeDNS = ip(u"198.18.0.54"_s);
    c.dhcp = true;
    c.autoIp = true;

    NetworkSettingsController controller(m_repository);
    controller.open(device);
    const TraceMark mark(serial, *m_client);
    controller.save(device);
    // Checked with no event loop in between, so save() must publish the pending state before it
    // returns. The wait below depends on that: it ends as soon as the status is anything else, and
    // would otherwise pass at once on the state from before the save.
    QCOMPARE(controller.state().status, NetworkSettingsStatus::updatePending);
    QTRY_VERIFY_WITH_TIMEOUT(controller.state().status != NetworkSettingsStatus::updatePending,
                             kOperationLimitMs);
    QCOMPARE(controller.state().status, NetworkSettingsStatus::updateSuccessful);

    // Exactly one request: a repeat or an additional envelope would make the list longer and fail
    // the comparison.
    QTRY_COMPARE_WITH_TIMEOUT(opcodes(mark.since()), QStringList{u"setConfig"_s}, kTraceSettleMs);
    const auto lines = mark.since();
    QCOMPARE(lines[0][u"via"_s].toString(), via);
    if (via == u"unicast"_s)
        QCOMPARE(lines[0][u"to"_s].toString(), address);
    // For NET-BCAST the name is "renamed-net-bcast" with 17 bytes, which makes a payload of 22 +
    // 17 + 1 = 40 bytes.
    QCOMPARE(lines[0][u"outcome"_s].toString(), u"answered"_s);
    // Name at offset 22 with its terminator and nothing after it.
    QCOMPARE(lines[0][u"length"_s].toInteger(),
             datagramLength(*device, 22 + c.dnsName.toUtf8().size() + 1));

    // The device now reports exactly what was written, and keeps what the
    // write does not carry.
    const NetworkConfiguration written = c;
    // The false address has done its work; the record is put back as it was before the device is
    // read again.
    device->networkAddress->ipAddress = ip(address);
    // Clearing the configuration makes sure the comparisons see what the device sent and not the
    // values still left from the edit. The copy taken above is needed because this also destroys
    // the object `c` refers to.
    device->configuration.reset();
    const auto reread = runTask(::loadConfiguration(m_client, device));
    QVERIFY(reread == std::optional(DeviceRead::read) && device->configuration);
    QCOMPARE(device->configuration->dnsName, written.dnsName);
    QCOMPARE(device->configuration->extraByte, extraByte);
    QCOMPARE(*device->configuration, written);
}

// The device challenges the plain setConfig, and the client repeats it inside an envelope with the
// lent key. Runs on the repository directly, since the controller's states are covered by the
// neighbouring cases.
void TestDeviceOperationsLab::networkSettingsEncrypted()
{
    const DevicePtr device = opened(u"NET-ENC"_s, u"198.18.10.4"_s);
    QVERIFY(device);
    // Lent after opened(), so the preparing read goes out without a key. The read at the end has
    // none either, as the write drops it.
    lendKey(*device, u"net key"_s, false, *m_keys);
    device->configuration->dnsName = u"enc-renamed"_s;

    const TraceMark mark(device->serialNumber, *m_client);
    const auto saved = runTask(m_repository.saveConfiguration(device));
    QVERIFY(saved && *saved);
    QTRY_COMPARE_WITH_TIMEOUT(opcodes(mark.since()),
                              (QStringList{u"setConfig"_s, u"crypt(setConfig)"_s}), kTraceSettleMs);
    QCOMPARE(mark.since().last()[u"outcome"_s].toString(), u"answered"_s);
    // A key the user did not keep is gone once the write is over.
    QVERIFY(!device->aesKey);

    device->configuration.reset();
    QCOMPARE(runTask(::loadConfiguration(m_client, device)), std::optional(DeviceRead::read));
    QCOMPARE(device->configuration->dnsName, u"enc-renamed"_s);
}

void TestDeviceOperationsLab::networkSettingsFailures_data()
{
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("lend");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QStringList>("arrived");
    QTest::addColumn<QString>("lastOutcome");

    // All four rows expect a single request. Neither an error answer nor silence may cause a
    // second attempt, and a challenge ends the save when there is no key to answer it with.
    const QStringList once{u"setConfig"_s};
    // This row and the next use the same device, which works because it refuses the write and so
    // is unchanged afterwards. They differ in whether the key has an entry in the store.
    QTest::newRow("error answer, key not kept") << u"NET-ERROR"_s << u"198.18.10.6"_s << true << false << once << u"refused"_s;
    QTest::newRow("error answer, stored key") << u"NET-ERROR"_s << u"198.18.10.6"_s << true << true << once << u"refused"_s;
    QTest::newRow("silence") << u"NET-SILENT"_s << u"198.18.10.7"_s << true << false << once << u"silent"_s;
    QTest::newRow("encryption demanded without a key") << u"NET-NOKEY"_s << u"198.18.10.5"_s << false << false << once << u"challenged"_s;
}

void TestDeviceOperationsLab::networkSettingsFailures()
{
    QFETCH(QString, serial);
    QFETCH(QString, address);
    QFETCH(bool, lend);
    QFETCH(bool, stored);
    QFETCH(QStringList, arrived);
    QFETCH(QString, lastOutcome);

    const DevicePtr device = opened(serial, address);
    QVERIFY(device);
    if (lend)
        lendKey(*device, u"some key"_s, stored, *m_keys);
    // A name no device starts with, so that finding it in the last read would mean a refused write
    // had taken effect after all.
    device->configuration->dnsName = u"never-taken"_s;

    NetworkSettingsController controller(m_repository);
    controller.open(device);
    const TraceMark mark(serial, *m_client);
    controller.save(device);
    QTRY_VERIFY_WITH_TIMEOUT(controller.state().status != NetworkSettingsStatus::updatePending,
                             kOperationLimitMs);
    QCOMPARE(controller.state().status, NetworkSettingsStatus::updateFailed);

    QTRY_COMPARE_WITH_TIMEOUT(opcodes(mark.since()), arrived, kTraceSettleMs);
    const auto lines = mark.since();
    QCOMPARE(lines.last()[u"outcome"_s].toString(), lastOutcome);
    // The failure drops the key from memory, stored or not; the store keeps it.
    QVERIFY(!device->aesKey);
    QVERIFY(!device->keyVerified);
    // With `stored` true the entry must still be there, and with false none may have been created,
    // so one comparison covers both rows.
    QCOMPARE(m_keys->entries.contains(serial), stored);
    m_keys->entries.remove(serial);

    // The device kept its name.
    device->configuration.reset();
    // The key has been dropped by now, so this read goes out without one, even to the device that
    // demands encryption for the write.
    QCOMPARE(runTask(::loadConfiguration(m_client, device)), std::optional(DeviceRead::read));
    QVERIFY(device->configuration->dnsName != u"never-taken"_s);
}

// ---- device-specific settings ----------------------------------------------

void TestDeviceOperationsLab::specificValuesAToE_data()
{
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("encrypted");

    QTest::newRow("plain payload accepted") << u"PAR-PLAIN"_s << u"198.18.11.1"_s << false;
    QTest::newRow("full payload inside the envelope") << u"PAR-ENC"_s << u"198.18.11.2"_s << true;
}

// Writes the same edit to a device that accepts it in plain and to one that challenges it. The
// plain request leaves out the encrypted value; the full payload may appear only inside the
// envelope. The payload sizes worked out here are compared with the lengths in the trace.
void TestDeviceOperationsLab::specificValuesAToE()
{
    QFETCH(QString, serial);
    QFETCH(QString, address);
    QFETCH(bool, encrypted);

    const DevicePtr device = opened(serial, address);
    QVERIFY(device);
    // opened() brings the parameter structure; the values come with this second read and must be
    // there before the edit, or it would be made on parameters without their current values.
    QCOMPARE(runTask(::loadSpecificValues(m_client, device)), std::optional(DeviceRead::read));
    editAToE(*device);
    if (encrypted)
        lendKey(*device, u"par key"_s, false, *m_keys);
    // Computed from the edited map before save(), so the expected sizes do not depend on anything
    // saving does to the record.
    const SpecificValuesPayloads payloads = specificValuesPayloads(device->parameters);

    SpecificSettingsController controller(m_repository);
    const TraceMark mark(serial, *m_client);
    controller.save(device);
    QTRY_VERIFY_WITH_TIMEOUT(controller.state().status != SpecificSettingsStatus::updatePending,
                             kOperationLimitMs);
    QCOMPARE(controller.state().status, SpecificSettingsStatus::updateSuccessful);

    const QStringList arrived = encrypted ? QStringList{u"setDeviceSpecificConfig"_s,
                                                        u"crypt(setDeviceSpecificConfig)"_s}
                                          : QStringList{u"setDeviceSpecificConfig"_s};
    QTRY_COMPARE_WITH_TIMEOUT(opcodes(mark.since()), arrived, kTraceSettleMs);
    const auto lines = mark.since();
    // The plain request never carries the encrypted value.
    QCOMPARE(lines.first()[u"opcode"_s].toString(), u"setDeviceSpecificConfig"_s);
    // Holds for both rows: even the device that will challenge the request first gets the payload
    // without the encrypted value.
    QCOMPARE(lines.first()[u"length"_s].toInteger(), datagramLength(*device, payloads.plain.size()));
    if (encrypted) {
        QCOMPARE(lines[0][u"outcome"_s].toString(), u"challenged"_s);
        // The envelope may fill its content up to a full 16-byte block, so the inner length can
        // exceed the payload by 0 to 15 bytes. A payload of 41 bytes, for example, may show as 41
        // to 56. A smaller number would mean that the reduced payload had been sent.
        const qint64 inner = lines[1][u"innerLength"_s].toInteger();
        QVERIFY2(inner >= payloads.full.size() && inner < payloads.full.size() + 16,
                 qPrintable(u"inner payload of %1 bytes"_s.arg(inner)));
    }
    QCOMPARE(lines.last()[u"outcome"_s].toString(), u"answered"_s);

    // Read back: A and C took their values, E (sent nowhere) kept its own.
    QCOMPARE(runTask(::loadSpecificValues(m_client, device)), std::optional(DeviceRead::read));
    QCOMPARE(parameterOf(*device, 1)->data.toUInt(), 5u);
    QCOMPARE(parameterOf(*device, 3)->data.toString(), QString());
    // The 7 is the value the device had before the edit.
    QCOMPARE(parameterOf(*device, 5)->data.toUInt(), 7u);
}

// Sends ids and numbers made up of the bytes that need escaping, 0xFC and 0xFD, and reads them
// back. An escape missed on either side would shift or cut the records, so the ordinary text of
// parameter 7 must come through intact as well.
void TestDeviceOperationsLab::specificValuesEscaped()
{
    const DevicePtr device = opened(u"PAR-ESC"_s, u"198.18.11.3"_s);
    QVERIFY(device);
    QCOMPARE(runTask(::loadSpecificValues(m_client, device)), std::optional(DeviceRead::read));
    // Id 508 is 0x01FC; both numbers are made of the two escaped bytes.
    parameterOf(*device, 508)->data = 0xFDFCu;
    parameterOf(*device, 7)->data = u"esc"_s;
    parameterOf(*device, 8)->data = 0xFCFDFCFDu;

    QVERIFY(runTask(m_repository.saveSpecificValues(device)).value_or(false));

    // Empties every value first, so that a read which skipped a record could not pass on the
    // number still in the map.
    for (auto &p : device->parameters)
        p.data = QVariant();
    QCOMPARE(runTask(::loadSpecificValues(m_client, device)), std::optional(DeviceRead::read));
    QCOMPARE(parameterOf(*device, 508)->data.toUInt(), 0xFDFCu);
    QCOMPARE(parameterOf(*device, 7)->data.toString(), u"esc"_s);
    QCOMPARE(parameterOf(*device, 8)->data.toUInt(), 0xFCFDFCFDu);
}

// The value record of parameter `id` exactly as the device keeps it.
static QByteArray storedText(const std::shared_ptr<UdpClient> &client, const DevicePtr &device, int id)
{
    // Asks for the values and looks at the raw records, bypassing the client's text decoding. The
    // UTF-8 and Latin-1 cases need that, because both encodings decode to the same QString.
    const UdpRequest request =
        requestFor(*client, *device, UdpOpcode::getDeviceSpecificConfig, QByteArray("*"));
    const auto exchange = runTask(sendRequest(client, device, request));
    // This text and the one at the end turn up in the failed comparison of the caller, which tells
    // a missing reply from a missing record.
    if (!exchange || !exchange->reply)
        return "(no reply)";
    for (const QByteArray &record : splitValueRecords(exchange->reply->payload)) {
        // The first two bytes are the id, high byte first: 01 FC is 1 * 256 + 252 = 508. The casts
        // to quint8 keep a byte such as 0xFC from turning negative where char is signed. At least
        // three bytes are required so that the length passed to sliced() cannot fall below zero;
        // exactly three give an empty text.
        if (record.size() >= 3 && ((quint8(record[0]) << 8) | quint8(record[1])) == id)
            return record.sliced(2, record.size() - 3);
    }
    return "(no record)";
}

void TestDeviceOperationsLab::specificValuesUtf8_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("stored");
    // The literal is split after \xBC because a hex escape takes in all hex digits that follow,
    // and the "c" of "che" is one.
    QTest::newRow("K\u00FCche") << u"K\u00FCche"_s << QByteArray("K\xC3\xBC" "che");
    // 8 characters, 11 bytes: fits the limit of 16 only as bytes are counted.
    QTest::newRow("Z\u00E4hler \u20AC") << u"Z\u00E4hler \u20AC"_s
                                   << QByteArray("Z\xC3\xA4hler \xE2\x82\xAC");
}

void TestDeviceOperationsLab::specificValuesUtf8()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, stored);
    const DevicePtr device = opened(u"PAR-UTF8"_s, u"198.18.11.5"_s);
    QVERIFY(device);
    QCOMPARE(runTask(::loadSpecificValues(m_client, device)), std::optional(DeviceRead::read));
    parameterOf(*device, 1)->data = text;

    QVERIFY(runTask(m_repository.saveSpecificValues(device)).value_or(false));
    // Compared as hex with spaces, so that a failure shows the bytes themselves and not text in
    // some encoding.
    QCOMPARE(storedText(m_client, device, 1).toHex(' '), stored.toHex(' '));
    // Removes the edited text, so that the comparison below can pass only with what the read
    // brings back.
    parameterOf(*device, 1)->data = QVariant();
    QCOMPARE(runTask(::loadSpecificValues(m_client, device)), std::optional(DeviceRead::read));
    QCOMPARE(parameterOf(*device, 1)->data.toString(), text);
}

void TestDeviceOperationsLab::specificValuesOverLongInBytes()
{
    const DevicePtr device = opened(u"PAR-UTF8"_s, u"198.18.11.5"_s);
    QVERIFY(device);
    QCOMPARE(runTask(::loadSpecificValues(m_client, device)), std::optional(DeviceRead::read));
    // 8 characters under a limit of 10, but the euro sign's three bytes end
    // at byte 11: refused before anything is sent, the old value stays.
    parameterOf(*device, 2)->data = u"Z\u00E4hler \u20AC"_s;
    // Checks the rule by itself first. The save that follows must then fail for this reason and
    // not because of the device or the network.
    QVERIFY(!fitsMaxLength(*parameterOf(*device, 2), u"Z\u00E4hler \u20AC"));
    const TraceMark mark(device->serialNumber, *m_client);
    // value_or(true) makes a save that does not finish count as a failed test: just an explicit
    // false, the refusal, passes.
    QVERIFY(!runTask(m_repository.saveSpecificValues(device)).value_or(true));
    QCOMPARE(storedText(m_client, device, 2), QByteArray("alt"));
    // Filtered by opcode because storedText() has itself sent a read since the mark.
    QCOMPARE(opcodes(mark.since(u"setDeviceSpecificConfig"_s)), QStringList());
}

void TestDeviceOperationsLab::specificValuesLatin1FromOlderTool()
{
    const DevicePtr device = opened(u"PAR-UTF8"_s, u"198.18.11.5"_s);
    QVERIFY(device);
    // An older tool wrote each character's low 8 bits: 4B FC 63 68 65.
    const QByteArray latin1("K\xFC" "che");
    // Builds the request by hand from the raw bytes, since saving through the repository would
    // encode the text as UTF-8. The 0xFC in it is also one of the escaped bytes, so the comparison
    // below shows that it arrives unchanged.
    const UdpRequest old = requestFor(*m_client, *device, UdpOpcode::setDeviceSpecificConfig,
                                      encodeTextRecord(1, latin1) + char(0xFD));
    const auto written = runTask(sendRequest(m_client, device, old));
    QVERIFY(written && written->reply && written->reply->returnCode == ReturnCode::success);
    QCOMPARE(storedText(m_client, device, 1), latin1);

    // Still readable, so the settings form opens, and saved again as UTF-8.
    QCOMPARE(runTask(::loadSpecificValues(m_client, device)), std::optional(DeviceRead::read));
    // 0xFC cannot occur in valid UTF-8, so the reader has to take these bytes as Latin-1 to arrive
    // at the same text.
    QCOMPARE(parameterOf(*device, 1)->data.toString(), u"K\u00FCche"_s);
    // Saved without an edit: writing back the value just read is enough to replace the five old
    // bytes with the six of UTF-8.
    QVERIFY(runTask(m_repository.saveSpecificValues(device)).value_or(false));
    QCOMPARE(storedText(m_client, device, 1), QByteArray("K\xC3\xBC" "che"));
}

// A device without parameters still gets one setDeviceSpecificConfig, with an empty payload, and
// the save succeeds on its answer instead of ending early or failing.
void TestDeviceOperationsLab::specificValuesEmptyMap()
{
    const DevicePtr device = opened(u"PAR-EMPTY"_s, u"198.18.11.4"_s);
    QVERIFY(device);
    QVERIFY(device->parameters.isEmpty());

    const TraceMark mark(device->serialNumber, *m_client);
    QVERIFY(runTask(m_repository.saveSpecificValues(device)).value_or(false));
    QTRY_COMPARE_WITH_TIMEOUT(opcodes(mark.since()), QStringList{u"setDeviceSpecificConfig"_s},
                              kTraceSettleMs);
    const auto lines = mark.since();
    QCOMPARE(lines[0][u"length"_s].toInteger(), datagramLength(*device, 0));
    QCOMPARE(lines[0][u"outcome"_s].toString(), u"answered"_s);
}

// ---- security key change ----------------------------------------------------

void TestDeviceOperationsLab::keyChanged_data()
{
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QStringList>("arrived");

    // In the plain sequence both steps go out as they are. In the encrypted one the first step is
    // challenged and repeated in an envelope, and the second goes straight into one; a plain
    // keyExchange in the list would mean the new key had been sent openly.
    const QStringList plain{u"initKeyExchange"_s, u"keyExchange"_s};
    const QStringList encrypted{u"initKeyExchange"_s, u"crypt(initKeyExchange)"_s,
                                u"crypt(keyExchange)"_s};
    // One device per row, because the new key stays on the device and a second row could no longer
    // start from the old one.
    QTest::newRow("plain, stored key") << u"KEY-P-S"_s << u"198.18.12.1"_s << true << plain;
    QTest::newRow("plain, key not kept") << u"KEY-P-U"_s << u"198.18.12.2"_s << false << plain;
    QTest::newRow("encrypted, stored key") << u"KEY-E-S"_s << u"198.18.12.3"_s << true << encrypted;
    QTest::newRow("encrypted, key not kept") << u"KEY-E-U"_s << u"198.18.12.4"_s << false << encrypted;
}

void TestDeviceOperationsLab::keyChanged()
{
    QFETCH(QString, serial);
    QFETCH(QString, address);
    QFETCH(bool, stored);
    QFETCH(QStringList, arrived);

    const DevicePtr device = labDevice(serial, address);
    lendKey(*device, u"old key"_s, stored, *m_keys);
    // The serial number makes the new key different in each row, so a key left over from another
    // row cannot satisfy the checks.
    const QString newText = u"new key for "_s + serial;
    const QByteArray newKey = keyFromText(newText);

    // Created before the change starts, so that messages from all of its steps are captured. Both
    // the old and the new key are looked for in them at the end.
    testsupport::DiagnosticCapture diagnostics;
    ChangeAesKeyController controller(m_repository);
    Published<ChangeAesKeyState> published(controller);
    const TraceMark mark(serial, *m_client);
    controller.changeKey(device, newText);
    QTRY_VERIFY_WITH_TIMEOUT(controller.state().status != ChangeAesKeyStatus::updatePending,
                             kOperationLimitMs);
    // Two states in all: pending, then the result. Another one in between would be shown to the
    // user as a change of status.
    QCOMPARE(published.states.size(), 2);
    QCOMPARE(published.states[0].status, ChangeAesKeyStatus::updatePending);
    QCOMPARE(controller.state().status, ChangeAesKeyStatus::updateSuccessful);

    QTRY_COMPARE_WITH_TIMEOUT(opcodes(mark.since()), arrived, kTraceSettleMs);
    const auto lines = mark.since();
    for (const QJsonObject &line : lines) {
        // Applies to the plain rows, where the payload is the 16-byte key alone. In the encrypted
        // rows the outer opcode is crypt, so the length check is passed over.
        if (line[u"opcode"_s].toString() == u"keyExchange"_s)
            QCOMPARE(line[u"length"_s].toInteger(), datagramLength(*device, 16));
        // "challenged" is allowed here, since the first step of the encrypted rows gets that
        // answer.
        QVERIFY(line[u"outcome"_s].toString() != u"refused"_s);
    }

    // A stored key is replaced in the record and in the store; a lent one
    // is dropped and nothing is stored.
    if (stored) {
        QCOMPARE(device->aesKey, std::optional<QByteArray>(newKey));
        QCOMPARE(m_keys->entries.value(serial), newKey);
    } else {
        QVERIFY(!device->aesKey);
        QVERIFY(!m_keys->entries.contains(serial));
    }
    QVERIFY(diagnostics.neverShows(newKey));
    QVERIFY(diagnostics.neverShows(keyFromText(u"old key"_s)));

    // The device really holds the new key: a protected read with it works.
    const DevicePtr again = labDevice(serial, address);
    // A fresh record with the new key alone and no verified mark. That keyVerified is true
    // afterwards must therefore come from this exchange, and encryptedExchange() rules out that
    // the device simply answered in plain.
    again->aesKey = newKey;
    const auto reply = runTask(
        sendRequest(m_client, again, requestFor(*m_client, *again, UdpOpcode::getConfig)));
    QVERIFY(reply && reply->reply);
    QVERIFY(reply->encryptedExchange());
    QVERIFY(again->keyVerified);
    m_keys->entries.remove(serial);
}

void TestDeviceOperationsLab::keyChangeFailures_data()
{
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QStringList>("arrived");

    // The two rows fail at different steps. A refused first step must stop the change before the
    // new key is sent; an unanswered second step leaves open whether the device took it, so
    // neither key may stay in memory.
    QTest::newRow("initKeyExchange refused: keyExchange never sent")
        << u"KEY-INIT-ERROR"_s << u"198.18.12.5"_s << QStringList{u"initKeyExchange"_s};
    QTest::newRow("keyExchange unanswered")
        << u"KEY-SILENT"_s << u"198.18.12.6"_s << QStringList{u"initKeyExchange"_s, u"keyExchange"_s};
}

void TestDeviceOperationsLab::keyChangeFailures()
{
    QFETCH(QString, serial);
    QFETCH(QString, address);
    QFETCH(QStringList, arrived);

    const DevicePtr device = labDevice(serial, address);
    lendKey(*device, u"old key"_s, true, *m_keys);
    // Copied now, because the failure removes the key from the record and the checks below still
    // need it.
    const QByteArray oldKey = *device->aesKey;

    ChangeAesKeyController controller(m_repository);
    const TraceMark mark(serial, *m_client);
    controller.changeKey(device, u"refused key"_s);
    QTRY_VERIFY_WITH_TIMEOUT(controller.state().status != ChangeAesKeyStatus::updatePending,
                             kOperationLimitMs);
    QCOMPARE(controller.state().status, ChangeAesKeyStatus::updateFailed);
    QTRY_COMPARE_WITH_TIMEOUT(opcodes(mark.since()), arrived, kTraceSettleMs);
    // Neither key stays in memory; the store keeps the old entry.
    QVERIFY(!device->aesKey);
    // The value is compared, not just the entry's presence, since "refused key" stored in its
    // place would lock the user out of the device.
    QCOMPARE(m_keys->entries.value(serial), oldKey);
    m_keys->entries.remove(serial);

    // The device still answers to its old key.
    const DevicePtr again = labDevice(serial, address);
    again->aesKey = oldKey;
    const auto reply = runTask(
        sendRequest(m_client, again, requestFor(*m_client, *again, UdpOpcode::getConfig)));
    QVERIFY(reply && reply->reply);
}

// A scan's or a watch's address reads talk to the same device record while
// its key changes. The new key must still go out under the challenge of the
// key change's own first step: never in plain, never under another
// exchange's challenge.
void TestDeviceOperationsLab::keyChangeBesideOtherExchanges()
{
    const QString serial = u"KEY-BUSY"_s;
    const DevicePtr device = labDevice(serial, u"198.18.12.7"_s);
    lendKey(*device, u"old key"_s, false, *m_keys);
    const QString newText = u"busy new key"_s;

    ChangeAesKeyController controller(m_repository);
    const TraceMark mark(serial, *m_client);
    // The reading coroutine holds references to these locals. The case therefore clears `changing`
    // and waits for `readerDone` before it goes on, so that the loop has ended before they go out
    // of scope.
    bool changing = true;
    bool readerDone = false;
    int reads = 0;
    // Paced, so the trace's counter window holds the whole key change.
    const auto readAddresses = [&]() -> QCoro::Task<> {
        while (changing) {
            co_await sendRequest(m_client, device,
                                 requestFor(*m_client, *device, UdpOpcode::getNetworkAddress));
            ++reads;
            // With about 20 ms between reads, the 128 counters that since() accepts last for
            // roughly two and a half seconds. Without the pause the reads could use them up before
            // the key change is over.
            co_await QCoro::sleepFor(std::chrono::milliseconds(20));
        }
        readerDone = true;
    };
    // The task is not awaited: a QCoro task runs at once up to its first suspension and carries on
    // from the event loop when the returned object is dropped. That puts a read under way before
    // the key change starts.
    readAddresses();
    controller.changeKey(device, newText);
    QTRY_VERIFY_WITH_TIMEOUT(controller.state().status != ChangeAesKeyStatus::updatePending,
                             kOperationLimitMs);
    changing = false;
    // `changing` is looked at only between two reads, so one exchange may still be running. The
    // limit allows for its full timeout and a second more.
    QTRY_VERIFY_WITH_TIMEOUT(readerDone, int(kExchangeTimeout.count()) + 1000);
    // Guards the case itself: with just a few reads the two would hardly have overlapped, and the
    // result would prove nothing.
    QVERIFY2(reads > 10, qPrintable(u"only %1 address reads ran beside the key change"_s.arg(reads)));
    QCOMPARE(controller.state().status, ChangeAesKeyStatus::updateSuccessful);

    const QStringList expected{u"initKeyExchange"_s, u"crypt(initKeyExchange)"_s,
                               u"crypt(keyExchange)"_s};
    // Takes out the plain address reads and leaves the rest. An address read sent in an envelope
    // would stay in the list as crypt(getNetworkAddress) and fail the comparison.
    const auto keyChange = [&] {
        QStringList names = opcodes(mark.since());
        names.removeAll(u"getNetworkAddress"_s);
        return names;
    };
    QTRY_COMPARE_WITH_TIMEOUT(keyChange(), expected, kTraceSettleMs);

    // The device took the new key.
    const DevicePtr again = labDevice(serial, u"198.18.12.7"_s);
    again->aesKey = keyFromText(newText);
    const auto reply = runTask(
        sendRequest(m_client, again, requestFor(*m_client, *again, UdpOpcode::getConfig)));
    QVERIFY(reply && reply->reply && reply->encryptedExchange());
}

// Silence after an envelope is a wrong key or a lost datagram. The stored
// key goes only when a second envelope is ignored too while the device
// answers a plain request.
void TestDeviceOperationsLab::keyRetention_data()
{
    // `answered` is the outcome of the last read; `kept` applies to the key in the store and in
    // the record alike.
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("reads");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<bool>("kept");

    // The device drops every fourth getConfig: the second read's envelope.
    QTest::newRow("one envelope lost") << u"KEEP-DROP"_s << u"198.18.12.8"_s << u"kept key"_s
                                       << 2 << true << true;
    // The device answers in plain but not to the envelopes, which proves the key wrong, so it
    // goes. In the next row nothing is answered, so silence says nothing about the key and it
    // stays.
    QTest::newRow("wrong key") << u"KEEP-WRONG"_s << u"198.18.12.9"_s << u"wrong key"_s << 1
                               << false << false;
    QTest::newRow("no plain answer either") << u"KEEP-MUTE"_s << u"198.18.12.10"_s
                                            << u"wrong key"_s << 1 << false << true;
}

void TestDeviceOperationsLab::keyRetention()
{
    QFETCH(QString, serial);
    QFETCH(QString, address);
    QFETCH(QString, key);
    QFETCH(int, reads);
    QFETCH(bool, answered);
    QFETCH(bool, kept);

    const DevicePtr device = labDevice(serial, address);
    lendKey(*device, key, true, *m_keys);
    std::optional<ExchangeOutcome> last;
    // With two reads, the first takes the device's getConfig requests 1 and 2, plain and
    // enveloped, and the second 3 and 4. The fourth is dropped, so the read succeeds only if the
    // client sends the envelope again.
    for (int i = 0; i < reads; ++i) {
        last = runTask(
            sendRequest(m_client, device, requestFor(*m_client, *device, UdpOpcode::getConfig)));
        QVERIFY(last);
    }
    QCOMPARE(last->answered(), answered);
    QCOMPARE(m_keys->entries.contains(serial), kept);
    QCOMPARE(device->aesKey.has_value(), kept);
    m_keys->entries.remove(serial);
}

// The device takes the new key, the store cannot: the entry with the old key
// the device no longer takes goes, so that no later run loads it as proven,
// and the outcome says so.
void TestDeviceOperationsLab::keyChangedStoreCannotFollow()
{
    const QString serial = u"KEY-NOT-STORED"_s;
    const DevicePtr device = labDevice(serial, u"198.18.12.11"_s);
    lendKey(*device, u"old key"_s, true, *m_keys);
    m_keys->refuseStores = true;
    // The store is shared and a failed check returns early, so the guard switches storing back on
    // however the case ends.
    const auto storesAgain = qScopeGuard([this] { m_keys->refuseStores = false; });

    ChangeAesKeyController controller(m_repository);
    controller.changeKey(device, u"new key"_s);
    QTRY_VERIFY_WITH_TIMEOUT(controller.state().status != ChangeAesKeyStatus::updatePending,
                             kOperationLimitMs);
    // A status of its own: the change on the device did succeed, so reporting a failure would make
    // the user go on with the old key.
    QCOMPARE(controller.state().status, ChangeAesKeyStatus::updateSuccessfulNotStored);
    QVERIFY(!m_keys->entries.contains(serial));
    QVERIFY(!device->keyStored);
    QVERIFY(!device->aesKey);
    QVERIFY(!device->keyVerified);

    // The device holds the new key all the same.
    const DevicePtr again = labDevice(serial, u"198.18.12.11"_s);
    again->aesKey = keyFromText(u"new key"_s);
    const auto reply = runTask(
        sendRequest(m_client, again, requestFor(*m_client, *again, UdpOpcode::getConfig)));
    QVERIFY(reply && reply->reply);
}

// ---- restart and factory reset ----------------------------------------------

void TestDeviceOperationsLab::restartAndReset_data()
{
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("reset");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<QString>("outcome");

    // The answer has to be the reboot code. "success" counts as a failure for both a restart and a
    // reset, because the device does not say by it that it is going down. The reset that succeeds
    // has its own case below.
    QTest::newRow("restart answered reboot") << u"RST-REBOOT"_s << u"198.18.13.1"_s << false << false << true << u"answered"_s;
    QTest::newRow("restart answered success") << u"RST-SUCCESS"_s << u"198.18.13.3"_s << false << false << false << u"answered"_s;
    QTest::newRow("restart unanswered") << u"RST-SILENT"_s << u"198.18.13.4"_s << false << false << false << u"silent"_s;
    QTest::newRow("reset answered success") << u"RST-SUCCESS"_s << u"198.18.13.3"_s << true << false << false << u"answered"_s;
    QTest::newRow("reset unanswered, stored key") << u"RST-SILENT"_s << u"198.18.13.4"_s << true << true << false << u"silent"_s;
}

void TestDeviceOperationsLab::restartAndReset()
{
    QFETCH(QString, serial);
    QFETCH(QString, address);
    QFETCH(bool, reset);
    QFETCH(bool, stored);
    QFETCH(bool, succeeds);
    QFETCH(QString, outcome);

    const DevicePtr device = labDevice(serial, address);
    // A key is lent in every row, although these devices do not ask for one, so that the checks at
    // the end can show what becomes of it.
    lendKey(*device, u"any key"_s, stored, *m_keys);
    const TraceMark mark(serial, *m_client);
    RestartController controller(m_repository,
                                 reset ? RestartKind::factoryReset : RestartKind::restart);
    Published<RestartState> published(controller);
    // Publishes the initial state, the first of the three expected below; run() adds the running
    // state and the result.
    controller.selectDevice(device);
    controller.run(device);
    QTRY_VERIFY_WITH_TIMEOUT(published.states.size() == 3, kOperationLimitMs);
    QCOMPARE(published.states[0].status, RestartStatus::initial);
    QCOMPARE(published.states[1].status, RestartStatus::running);
    QCOMPARE(published.states[2].status,
             succeeds ? RestartStatus::succeeded : RestartStatus::failed);

    QTRY_COMPARE_WITH_TIMEOUT(opcodes(mark.since()),
                              QStringList{reset ? u"factoryReset"_s : u"reboot"_s}, kTraceSettleMs);
    const auto lines = mark.since();
    QCOMPARE(lines[0][u"outcome"_s].toString(), outcome);
    // Any failure, and the end of a successful run with a lent key, leave no
    // key in memory; the store is not touched.
    QVERIFY(!device->aesKey);
    QCOMPARE(m_keys->entries.contains(serial), stored);
    m_keys->entries.remove(serial);
    // Gives the device 300 ms to come back and 100 ms to spare. A later row uses the same serial
    // number and would otherwise find it still restarting.
    QTest::qWait(kRestartMs + 100);
}

void TestDeviceOperationsLab::factoryResetRestoresSettings()
{
    const DevicePtr device = opened(u"RST-FACTORY"_s, u"198.18.13.2"_s);
    QVERIFY(device);
    // Renamed and saved first, so that the factory name read at the end can come only from the
    // reset and not from a device that had it all along.
    device->configuration->dnsName = u"changed-before-reset"_s;
    QVERIFY(runTask(m_repository.saveConfiguration(device)).value_or(false));

    // A stored key survives a successful reset in memory and in the store.
    lendKey(*device, u"reset key"_s, true, *m_keys);
    const TraceMark mark(device->serialNumber, *m_client);
    QVERIFY(runTask(m_repository.resetToFactory(device)).value_or(false));
    QTRY_COMPARE_WITH_TIMEOUT(opcodes(mark.since()), QStringList{u"factoryReset"_s}, kTraceSettleMs);
    QVERIFY(device->aesKey);
    QVERIFY(m_keys->entries.contains(device->serialNumber));
    m_keys->entries.remove(device->serialNumber);

    QTest::qWait(kRestartMs + 100);
    device->configuration.reset();
    QCOMPARE(runTask(::loadConfiguration(m_client, device)), std::optional(DeviceRead::read));
    QCOMPARE(device->configuration->dnsName, u"factory-name"_s);
}

// ---- firmware upload --------------------------------------------------------

void TestDeviceOperationsLab::firmwareThroughController()
{
    const DevicePtr device = labDevice(u"FW-17"_s, u"198.18.14.1"_s);
    const TraceMark mark(device->serialNumber, *m_client);
    FirmwareUploadController controller(m_repository);
    // Stands in for the file dialog and returns the path at once, so the upload runs without a
    // user.
    controller.setFilePicker([]() -> QCoro::Task<std::optional<QString>> { co_return kFirmware; });
    Published<FirmwareUploadState> published(controller);
    controller.startUpload(device);
    // Waits for either ending, so a failed upload shows at once in the state checks and not as a
    // timeout. The limit adds the controller's full bootloader wait, 17 * 200 = 3400 ms for the
    // blocks and the usual limit.
    QTRY_VERIFY_WITH_TIMEOUT(controller.state().kind == FirmwareUploadStateKind::done
                                 || controller.state().kind == FirmwareUploadStateKind::failed,
                             int(kBootloaderWait.count()) + 17 * 200 + kOperationLimitMs);

    QCOMPARE(published.states.first().kind, FirmwareUploadStateKind::started);
    QList<int> progress;
    // Skips the first and the last state, which are checked on their own. A full run has 1 + 23 +
    // 1 = 25 states, and the 23 in the middle must all be progress.
    for (qsizetype i = 1; i + 1 < published.states.size(); ++i) {
        QCOMPARE(published.states[i].kind, FirmwareUploadStateKind::progress);
        progress.append(published.states[i].progress);
    }
    QCOMPARE(progress, kSeventeenBlockProgress);
    QCOMPARE(published.states.last().kind, FirmwareUploadStateKind::done);
    QCOMPARE(published.states.last().device, device);
    // The upload changes the record's type to that of the bootloader, so this record no longer
    // describes the device once it has restarted. A fresh one is made for the check further down.
    QCOMPARE(device->deviceType, u"Orvu-Hub3Bl"_s);

    // Every block arrived once, in order, unescaped and as the file holds it
    // (the device refuses any other), and the last one finished the update.
    QTRY_COMPARE_WITH_TIMEOUT(mark.since(u"writeUpdate"_s).size(), 17, kTraceSettleMs);
    const auto blocks = mark.since(u"writeUpdate"_s);
    // A set of the senders as the trace gives them: if the blocks came from several sockets, it
    // would hold more than one entry.
    QSet<QString> blockSources;
    for (const QJsonObject &line : blocks) {
        QCOMPARE(line[u"opcode"_s].toString(), u"writeUpdate"_s);
        QCOMPARE(line[u"outcome"_s].toString(), u"answered"_s);
        blockSources.insert(line[u"from"_s].toString());
    }
    // The blocks share one socket instead of opening one each.
    QCOMPARE(blockSources.size(), 1);
    QCOMPARE(opcodes(mark.since()).mid(0, 4),
             (QStringList{u"enterBootloader"_s, u"identify"_s, u"initUpdate"_s, u"writeUpdate"_s}));

    // Back in its firmware, the device reports the new version.
    QTest::qWait(kRestartMs + 100);
    const DevicePtr after = labDevice(device->serialNumber, u"198.18.14.1"_s);
    UdpRequest identify = requestFor(*m_client, *after, UdpOpcode::identify);
    // Addressed to any type, so that the device replies whichever of its two types it has at the
    // moment. The check on the reply then tells whether it is back in its firmware.
    identify.deviceTypeId = u"*"_s;
    const auto exchange = runTask(sendRequest(m_client, after, identify));
    QVERIFY(exchange && exchange->reply);
    QCOMPARE(exchange->reply->deviceTypeId, u"Orvu-Hub3"_s);
    QCOMPARE(deviceFromIdentify(*exchange->reply, after->identifyFrom, {}).version,
             kVersionAfterUpdate);
}

void TestDeviceOperationsLab::firmwareEncrypted()
{
    const DevicePtr device = labDevice(u"FW-ENC"_s, u"198.18.14.2"_s);
    lendKey(*device, u"fw key"_s, false, *m_keys);
    const TraceMark mark(device->serialNumber, *m_client);

    // Calls the upload itself and not the controller, which allows the 400 ms bootloader wait in
    // place of the 5 seconds.
    const auto values =
        runTask(collect(uploadFirmware(m_client, device, image(kFirmware), kShortBootloaderWait)));
    QVERIFY(values && !values->isEmpty());
    QCOMPARE(values->last(), 100);

    QCOMPARE(opcodes(mark.since()).first(2),
             (QStringList{u"enterBootloader"_s, u"crypt(enterBootloader)"_s}));
    // No plain attempt: every block went out as an envelope at once.
    QTRY_COMPARE_WITH_TIMEOUT(mark.since(u"writeUpdate"_s).size(), 17, kTraceSettleMs);
    const auto blocks = mark.since(u"writeUpdate"_s);
    // The count of 17 already rules out a plain attempt before each envelope, which would give 34
    // lines; the loop makes sure that the 17 are the envelopes.
    for (const QJsonObject &line : blocks) {
        QCOMPARE(line[u"opcode"_s].toString(), u"crypt"_s);
        QCOMPARE(line[u"outcome"_s].toString(), u"answered"_s);
    }
    // A successful upload leaves the key alone.
    QCOMPARE(device->aesKey, std::optional<QByteArray>(keyFromText(u"fw key"_s)));
}

void TestDeviceOperationsLab::firmwareFailures_data()
{
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QList<int>>("values");
    QTest::addColumn<int>("blocksSent");

    // 10 is reported before the answer to the first block is known, so a run that fails on that
    // block still contains it. The -1 marks the failure and ends the list.
    const QList<int> firstBlock{1, 2, 5, 6, 7, 9, 10, -1};
    QTest::newRow("wrong echoed index") << u"FW-WRONGINDEX"_s << u"198.18.14.3"_s << firstBlock << 1;
    QTest::newRow("silence on a block") << u"FW-SILENTBLOCK"_s << u"198.18.14.4"_s << firstBlock << 1;
    QTest::newRow("truncated block reply") << u"FW-TRUNCATED"_s << u"198.18.14.7"_s << firstBlock << 1;
    QTest::newRow("unknown result code") << u"FW-BADCODE"_s << u"198.18.14.8"_s << firstBlock << 1;
    // The last block must be answered with the reboot code. With "success" the run has passed
    // through all 23 values and still ends in -1, after 17 blocks.
    QTest::newRow("success on the last block")
        << u"FW-NOREBOOT"_s << u"198.18.14.5"_s << kSeventeenBlockProgress + QList<int>{-1} << 17;
    // The device keeps its normal type after enterBootloader. The run must stop at the identify
    // that finds this out, before initUpdate or any block.
    QTest::newRow("stays out of its bootloader")
        << u"FW-STAYS"_s << u"198.18.14.6"_s << QList<int>{1, 2, 5, 6, -1} << 0;
}

void TestDeviceOperationsLab::firmwareFailures()
{
    QFETCH(QString, serial);
    QFETCH(QString, address);
    QFETCH(QList<int>, values);
    QFETCH(int, blocksSent);

    const DevicePtr device = labDevice(serial, address);
    lendKey(*device, u"lent key"_s, false, *m_keys);
    testsupport::DiagnosticCapture diagnostics;
    const TraceMark mark(serial, *m_client);

    const auto reported =
        runTask(collect(uploadFirmware(m_client, device, image(kFirmware), kShortBootloaderWait)));
    QVERIFY(reported);
    QCOMPARE(*reported, values);
    // The last request of every run here is the last one the device heard of.
    QTRY_COMPARE_WITH_TIMEOUT(mark.since(u"writeUpdate"_s).size(), blocksSent, kTraceSettleMs);
    // A count of zero holds at once, even before the trace has caught up. This row therefore also
    // waits for the two requests that must arrive, and checks only then that none followed.
    if (blocksSent == 0) {
        QTRY_COMPARE_WITH_TIMEOUT(opcodes(mark.since()),
                                  (QStringList{u"enterBootloader"_s, u"identify"_s}), kTraceSettleMs);
        // Nothing was announced.
        QVERIFY(mark.since(u"initUpdate"_s).isEmpty());
        QVERIFY(!diagnostics.anyContains(u"device in bootloader"));
    }
    QVERIFY(!device->aesKey);
}

// A file that cannot be sent is refused with its reason before the device
// hears anything: a device sent into its bootloader for it would wait there
// for an upload that never comes.
void TestDeviceOperationsLab::firmwareRefusedBeforeSending_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("reason");

    QTest::newRow("missing") << u"no-such-firmware.orvu"_s << QByteArray() << u"cannot open"_s;
    // The contents are the same valid block that a later row repeats, so the extension alone can
    // be the reason for the refusal.
    QTest::newRow("wrong extension") << u"image.bin"_s << QByteArray("00011A")
                                     << u"must end in .efw or .orvu"_s;
    QTest::newRow("damaged hex") << u"damaged.orvu"_s << QByteArray("0002ZZ00")
                                 << u"not a hexadecimal digit"_s;
    QTest::newRow("damaged JSON") << u"damaged.efw"_s << QByteArray("{\"format\": ")
                                  << u"damaged.efw"_s;
    QTest::newRow("no blocks") << u"empty.orvu"_s << QByteArray("") << u"holds no blocks"_s;
    // A block is written as a four-digit hex length followed by its bytes: 0001 and 1A are one
    // block of one byte. Repeated once more than the limit, this gives 65536 + 1 = 65537 blocks.
    QTest::newRow("more blocks than the index counts")
        << u"many.orvu"_s << QByteArray("00011A").repeated(int(kMaxFirmwareBlocks) + 1)
        << u"holds 65537 blocks"_s;
    // 2,100 bytes fit no datagram.
    QTest::newRow("a block too large")
        << u"large.orvu"_s << QByteArray("0834") + QByteArray("AB").repeated(2100)
        << u"more than one request"_s;
}

void TestDeviceOperationsLab::firmwareRefusedBeforeSending()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, contents);
    QFETCH(QString, reason);

    QTemporaryDir folder;
    const QString path = folder.filePath(name);
    // The row for the missing file must not create it; all other rows write their contents, even
    // when these are empty.
    if (!name.startsWith(u"no-such"_s)) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }

    const DevicePtr device = labDevice(u"FW-AGAIN"_s, u"198.18.14.9"_s);
    const TraceMark mark(device->serialNumber, *m_client);
    FirmwareUploadController controller(m_repository);
    controller.setFilePicker([path]() -> QCoro::Task<std::optional<QString>> { co_return path; });
    Published<FirmwareUploadState> published(controller);
    controller.startUpload(device);
    // The rejection must be the first and only state: a "started" before it would mean that the
    // file was checked after the upload had begun.
    QTRY_COMPARE_WITH_TIMEOUT(published.states.size(), 1, kOperationLimitMs);
    QCOMPARE(published.states.first().kind, FirmwareUploadStateKind::rejected);
    QVERIFY2(published.states.first().reason.contains(reason),
             qPrintable(published.states.first().reason));
    QCOMPARE(published.states.first().device, device);

    // Nothing reached the device: a read sent now is the first request
    // since the mark.
    const auto read = runTask(
        sendRequest(m_client, device, requestFor(*m_client, *device, UdpOpcode::identify)));
    QVERIFY(read && read->reply);
    QTRY_COMPARE_WITH_TIMEOUT(opcodes(mark.since()), QStringList{u"identify"_s}, kTraceSettleMs);
    // The type is still that of the firmware, so the record was not changed to the bootloader's on
    // the way to the refusal.
    QCOMPARE(device->deviceType, u"Orvu-Hub3"_s);
}

KELVARION_LAB_TEST_MAIN(TestDeviceOperationsLab)
#include "tst_deviceoperations_lab.moc"
