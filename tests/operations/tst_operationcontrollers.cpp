// Controller transitions that need no device: form validity, the rule that
// an equal state is not published again, and writes that fail before
// anything is sent. The counter of the client tells whether a request was
// built at all; every request takes one.
#include "firmwareuploadcontroller.h"
#include "networksettingscontroller.h"
#include "restartcontroller.h"
#include "specificsettingscontroller.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Records what a controller publishes from the moment of construction; earlier states are missed,
// so where a test creates it decides which states are counted. The lambda holds this, so the
// recorder must stay where it was built and must not be copied or moved. The connection ends with
// the controller, not with the recorder, so nothing may be emitted once the recorder is gone.
template<typename State>
struct Published
{
    QList<State> states;

    template<typename Controller>
    explicit Published(Controller &controller)
    {
        // Emitter and context are the same object, so a signal raised on the test's thread runs
        // the lambda directly, and the state is in the list before the emission returns. The tests
        // can therefore read it without an event loop.
        QObject::connect(&controller, &Controller::stateChanged, &controller,
                         [this](const State &state) { states.append(state); });
    }
};

// Each call makes a separate record. Key and keyVerified both start out set, so that the failing
// writes below can show them being cleared.
DevicePtr deviceWithKey()
{
    auto device = std::make_shared<UdpDevice>();
    device->deviceType = u"Orvu-Hub3"_s;
    device->serialNumber = u"SN-1"_s;
    device->aesKey = QByteArray(16, '\x11');
    device->keyVerified = true;
    return device;
}

DeviceConfigurationParameter parameter(DataType type, QVariant data)
{
    DeviceConfigurationParameter p;
    p.name = u"Mode"_s;
    p.id = 1;
    p.dataType = type;
    p.data = std::move(data);
    return p;
}

// Member order matters: repository is initialised from client, so client has to be declared first.
// Tests declare the fixture before their controllers, which are then destroyed before the
// repository they were given.
struct Fixture
{
    std::shared_ptr<UdpClient> client = std::make_shared<UdpClient>();
    DeviceRepository repository{client};
};
} // namespace

class TestOperationControllers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void networkValidity_data();
    void networkValidity();
    void openForgetsThePreviousVisit();
    void equalStatesAreNotPublished();
    void unencodableParametersFailUnsent_data();
    void unencodableParametersFailUnsent();
    void configurationMissingFailsUnsent();
    void cancelledFilePickChangesNothing_data();
    void cancelledFilePickChangesNothing();
};

void TestOperationControllers::networkValidity_data()
{
    using Events = QList<std::pair<QString, bool>>;
    using Statuses = QList<NetworkSettingsStatus>;
    QTest::addColumn<Events>("events");
    QTest::addColumn<Statuses>("statuses");

    const auto ok = NetworkSettingsStatus::validationSuccessful;
    const auto bad = NetworkSettingsStatus::validationFailed;
    QTest::newRow("invalid then corrected")
        << Events{{u"ipAddress"_s, false}, {u"ipAddress"_s, true}} << Statuses{bad, ok};
    // Correcting one field is not enough: after the third event ipAddress is true but dnsName is
    // still false, so the status stays at validationFailed.
    QTest::newRow("two invalid, one corrected")
        << Events{{u"ipAddress"_s, false}, {u"dnsName"_s, false}, {u"ipAddress"_s, true}}
        << Statuses{bad, bad, bad};
    // Fields that were never reported do not count as invalid: subnetMask alone already gives
    // validationSuccessful. The second event is published although the status repeats, because the
    // validity map has grown.
    QTest::newRow("all fields valid") << Events{{u"subnetMask"_s, true}, {u"preferredDNS"_s, true}}
                                      << Statuses{ok, ok};
}

void TestOperationControllers::networkValidity()
{
    using Events = QList<std::pair<QString, bool>>;
    using Statuses = QList<NetworkSettingsStatus>;
    // The alias is needed because the comma inside the pair type would split the macro's
    // arguments.
    QFETCH(Events, events);
    QFETCH(Statuses, statuses);

    Fixture f;
    NetworkSettingsController controller(f.repository);
    QVERIFY(!controller.state().status);
    Published<NetworkSettingsState> published(controller);
    const DevicePtr device = deviceWithKey();

    controller.open(device);
    for (const auto &[key, valid] : events)
        controller.fieldValidity(device, key, valid);

    QCOMPARE(published.states.first().status, NetworkSettingsStatus::initial);
    QVERIFY(published.states.first().validity.isEmpty());
    Statuses seen;
    // Index 0 is the state from open, checked above; from 1 on there is one state per event.
    // Dereferencing relies on status being set after open.
    for (qsizetype i = 1; i < published.states.size(); ++i)
        seen.append(*published.states[i].status);
    QCOMPARE(seen, statuses);
    QCOMPARE(f.client->senderCounter(), 2);
}

void TestOperationControllers::openForgetsThePreviousVisit()
{
    Fixture f;
    NetworkSettingsController controller(f.repository);
    const DevicePtr device = deviceWithKey();
    controller.open(device);
    controller.fieldValidity(device, u"ipAddress"_s, false);
    controller.open(device);
    QVERIFY(controller.state().validity.isEmpty());
    QCOMPARE(controller.state().status, NetworkSettingsStatus::initial);
}

void TestOperationControllers::equalStatesAreNotPublished()
{
    Fixture f;
    const DevicePtr device = deviceWithKey();

    NetworkSettingsController network(f.repository);
    Published<NetworkSettingsState> networkStates(network);
    network.open(device);
    network.fieldValidity(device, u"ipAddress"_s, true);
    network.fieldValidity(device, u"ipAddress"_s, true);
    // One state from open and one from the first report; the repeated report leaves map and status
    // as they were.
    QCOMPARE(networkStates.states.size(), 2);

    RestartController reboot(f.repository, RestartKind::restart);
    Published<RestartState> rebootStates(reboot);
    reboot.selectDevice(device);
    reboot.selectDevice(device);
    // Another record of the same device, as a new scan makes, is no news either.
    reboot.selectDevice(std::make_shared<UdpDevice>(*device));
    // The copy has a different address but the same contents, so the comparison cannot rest on
    // pointer identity.
    QCOMPARE(rebootStates.states.size(), 1);
    QCOMPARE(rebootStates.states.first().status, RestartStatus::initial);
}

void TestOperationControllers::unencodableParametersFailUnsent_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("data");

    QTest::newRow("emptied number field") << int(DataType::uInt16) << QVariant(u""_s);
    QTest::newRow("not a decimal number") << int(DataType::uInt8) << QVariant(u"x1"_s);
    QTest::newRow("bool without truth value") << int(DataType::Bool) << QVariant(u"yes please"_s);
}

void TestOperationControllers::unencodableParametersFailUnsent()
{
    QFETCH(int, type);
    QFETCH(QVariant, data);

    Fixture f;
    SpecificSettingsController controller(f.repository);
    Published<SpecificSettingsState> published(controller);
    const DevicePtr device = deviceWithKey();
    device->parameters.insert(parameter(static_cast<DataType>(type), data));

    controller.save(device);

    // Decided before save returns: nothing is left pending.
    QCOMPARE(published.states.size(), 2);
    QCOMPARE(published.states[0].status, SpecificSettingsStatus::updatePending);
    QCOMPARE(published.states[1].status, SpecificSettingsStatus::updateFailed);
    QCOMPARE(published.states[1].device, device);
    // The counter still stands where a client that has built no request has it, so the encoding
    // failed before a request took a number.
    QCOMPARE(f.client->senderCounter(), 2);
    // A failed write drops the key and its verified mark even though nothing went out.
    QVERIFY(!device->aesKey);
    QVERIFY(!device->keyVerified);
}

void TestOperationControllers::configurationMissingFailsUnsent()
{
    Fixture f;
    NetworkSettingsController controller(f.repository);
    const DevicePtr device = deviceWithKey();
    controller.open(device);
    controller.fieldValidity(device, u"dnsName"_s, true);
    // Connected only after open and fieldValidity, so the two states counted below both come from
    // save.
    Published<NetworkSettingsState> published(controller);

    controller.save(device);

    QCOMPARE(published.states.size(), 2);
    QCOMPARE(published.states[0].status, NetworkSettingsStatus::updatePending);
    QCOMPARE(published.states[1].status, NetworkSettingsStatus::updateFailed);
    // The outcome keeps the form's map.
    QCOMPARE(published.states[1].validity.value(u"dnsName"_s), true);
    QCOMPARE(f.client->senderCounter(), 2);
    QVERIFY(!device->aesKey);
}

void TestOperationControllers::cancelledFilePickChangesNothing_data()
{
    QTest::addColumn<std::optional<QString>>("picked");
    // An empty optional here, against an optional holding a null string in the next row; both must
    // count as no choice.
    QTest::newRow("dialog cancelled") << std::optional<QString>();
    QTest::newRow("file without a path") << std::optional<QString>(QString());
}

void TestOperationControllers::cancelledFilePickChangesNothing()
{
    QFETCH(std::optional<QString>, picked);

    Fixture f;
    bool asked = false;
    FirmwareUploadController controller(f.repository);
    // The coroutine never awaits, so it finishes without the event loop and the checks can follow
    // startUpload directly.
    controller.setFilePicker([&asked, picked]() -> QCoro::Task<std::optional<QString>> {
        asked = true;
        co_return picked;
    });
    Published<FirmwareUploadState> published(controller);

    controller.startUpload(deviceWithKey());

    // Without this check the test would also pass if startUpload returned before asking for a
    // file.
    QVERIFY(asked);
    QVERIFY(published.states.isEmpty());
    QCOMPARE(controller.state().kind, FirmwareUploadStateKind::idle);
    QCOMPARE(f.client->senderCounter(), 2);
}

QTEST_GUILESS_MAIN(TestOperationControllers)
#include "tst_operationcontrollers.moc"
