// Address conflicts among listed devices, and a planned address that
// another listed device already uses.
#include "addressconflicts.h"

#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(DeviceList)

namespace {
// A listed device: where it answered from, and the address it reports
// (empty: not read yet).
DevicePtr device(const QString &serial, const char *from, const char *reported = nullptr)
{
    auto d = std::make_shared<UdpDevice>();
    d->serialNumber = serial;
    d->identifyFrom = *Ipv4Address::fromString(QString::fromLatin1(from));
    if (reported) {
        NetworkAddress address;
        address.ipAddress = *Ipv4Address::fromString(QString::fromLatin1(reported));
        d->networkAddress = address;
    }
    return d;
}

using Conflicts = QHash<QString, QStringList>;
} // namespace

class TestAddressConflicts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void conflicts_data();
    void conflicts();
    void plannedAddress();
};

void TestAddressConflicts::conflicts_data()
{
    QTest::addColumn<DeviceList>("devices");
    QTest::addColumn<Conflicts>("expected");

    QTest::newRow("all distinct") << DeviceList{device(u"A"_s, "10.0.0.1"), device(u"B"_s, "10.0.0.2")}
                                  << Conflicts{};
    QTest::newRow("same reported address")
        << DeviceList{device(u"A"_s, "10.0.0.1", "10.0.0.9"), device(u"B"_s, "10.0.0.2", "10.0.0.9"),
                      device(u"C"_s, "10.0.0.3", "10.0.0.3")}
        << Conflicts{{u"A"_s, {u"B"_s}}, {u"B"_s, {u"A"_s}}};
    // Until its report arrives a device is taken at the address it answered from.
    QTest::newRow("report against reply address")
        << DeviceList{device(u"A"_s, "10.0.0.1", "10.0.0.7"), device(u"B"_s, "10.0.0.7")}
        << Conflicts{{u"A"_s, {u"B"_s}}, {u"B"_s, {u"A"_s}}};
    // The report wins over the reply address: a misconfigured device answers
    // from one address and reports another.
    QTest::newRow("reply address alone is no conflict")
        << DeviceList{device(u"A"_s, "10.0.0.1", "10.0.0.8"), device(u"B"_s, "10.0.0.2", "10.0.0.1")}
        << Conflicts{};
    QTest::newRow("three on one address")
        << DeviceList{device(u"A"_s, "10.0.0.5"), device(u"B"_s, "10.0.0.5"), device(u"C"_s, "10.0.0.5")}
        << Conflicts{{u"A"_s, {u"B"_s, u"C"_s}}, {u"B"_s, {u"A"_s, u"C"_s}}, {u"C"_s, {u"A"_s, u"B"_s}}};
    QTest::newRow("no address yet is no conflict")
        << DeviceList{device(u"A"_s, "10.0.0.1", "0.0.0.0"), device(u"B"_s, "10.0.0.2", "0.0.0.0")}
        << Conflicts{};
}

void TestAddressConflicts::conflicts()
{
    QFETCH(DeviceList, devices);
    QFETCH(Conflicts, expected);
    QCOMPARE(findAddressConflicts(devices), expected);
}

void TestAddressConflicts::plannedAddress()
{
    const DeviceList devices{device(u"A"_s, "10.0.0.1"), device(u"B"_s, "10.0.0.2", "10.0.0.20"),
                             device(u"C"_s, "10.0.0.3")};
    const Ipv4Address taken = *Ipv4Address::fromString(u"10.0.0.20");
    QCOMPARE(devicesUsingAddress(devices, taken, *devices[0]), QStringList{u"B"_s});
    // Keeping its own address is no conflict.
    QCOMPARE(devicesUsingAddress(devices, taken, *devices[1]), QStringList{});
    QCOMPARE(devicesUsingAddress(devices, *Ipv4Address::fromString(u"10.0.0.30"), *devices[0]),
             QStringList{});
    QCOMPARE(devicesUsingAddress(devices, Ipv4Address{}, *devices[0]), QStringList{});
}

QTEST_GUILESS_MAIN(TestAddressConflicts)
#include "tst_addressconflicts.moc"
