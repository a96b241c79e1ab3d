// The window's orders of the device list: texts as people read them,
// addresses by value, ties by serial number; the shown list kept in order
// while a scan grows it; the order remembered in settings.ini.
#include "devicefixture.h"
#include "devicelistcontroller.h"
#include "deviceorder.h"
#include "settingsfile.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Serial number first, as the tables read.
DevicePtr device(const QString &serial, const QString &type, const QString &version,
                 const QString &from)
{
    return makeDevice(type, serial, version, from);
}

// A small fleet in the order found, with the ties and number runs that the
// orders must settle.
DeviceList fleet()
{
    return {
        device(u"T-10"_s, u"Orvu-Tile"_s, u"1.2.10"_s, u"198.18.0.10"_s),
        device(u"H-3"_s, u"Orvu-Hub3"_s, u"1.2.9"_s, u"198.18.1.2"_s),
        device(u"T-2"_s, u"Orvu-Tile"_s, u"1.2.9"_s, u"198.18.0.9"_s),
        device(u"B-1"_s, u"Orvu-Bridge"_s, u"0.9"_s, u"198.18.0.100"_s),
        device(u"H-20"_s, u"Orvu-Hub2"_s, u"1.10"_s, u"198.18.0.10"_s),
    };
}

} // namespace

Q_DECLARE_METATYPE(DeviceOrder)

class TestDeviceOrder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void naturalOrder_data();
    void naturalOrder();
    void orders_data();
    void orders();
    void growingListStaysInOrder_data();
    void growingListStaysInOrder();
    void rememberedInSettings_data();
    void rememberedInSettings();
    void unwritableSettingsAreReported();
};

void TestDeviceOrder::naturalOrder_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("expected");

    QTest::newRow("9 before 10") << u"1.2.9"_s << u"1.2.10"_s << -1;
    QTest::newRow("10 after 9") << u"1.2.10"_s << u"1.2.9"_s << 1;
    QTest::newRow("equal") << u"3.1.4"_s << u"3.1.4"_s << 0;
    QTest::newRow("shorter first") << u"1.2"_s << u"1.2.0"_s << -1;
    QTest::newRow("letters without case") << u"hub-2"_s << u"Hub-10"_s << -1;
    // Equal to the eye, so plain order settles them and never calls them equal.
    QTest::newRow("case alone") << u"v1"_s << u"V1"_s << 1;
    QTest::newRow("leading zeros alone") << u"007"_s << u"7"_s << -1;
    QTest::newRow("leading zeros are no weight") << u"010"_s << u"9"_s << 1;
    QTest::newRow("longer than any integer")
        << u"99999999999999999999"_s << u"100000000000000000000"_s << -1;
    QTest::newRow("digit before letter") << u"1"_s << u"a"_s << -1;
    QTest::newRow("dot before digit") << u"1."_s << u"10"_s << -1;
    QTest::newRow("empty first") << QString() << u"0"_s << -1;
    QTest::newRow("non-ASCII digits are characters") << u"\u0663"_s << u"4"_s << 1;
}

void TestDeviceOrder::naturalOrder()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, expected);
    QCOMPARE(naturalCompare(a, b), expected);
    QCOMPARE(naturalCompare(b, a), -expected);
}

void TestDeviceOrder::orders_data()
{
    QTest::addColumn<DeviceOrder>("order");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("found") << DeviceOrder::found
                           << QStringList{u"T-10"_s, u"H-3"_s, u"T-2"_s, u"B-1"_s, u"H-20"_s};
    QTest::newRow("serial") << DeviceOrder::serialNumber
                            << QStringList{u"B-1"_s, u"H-3"_s, u"H-20"_s, u"T-2"_s, u"T-10"_s};
    // The two tiles: a tie, settled by serial number.
    QTest::newRow("type") << DeviceOrder::deviceType
                          << QStringList{u"B-1"_s, u"H-20"_s, u"H-3"_s, u"T-2"_s, u"T-10"_s};
    QTest::newRow("version") << DeviceOrder::version
                             << QStringList{u"B-1"_s, u"H-3"_s, u"T-2"_s, u"T-10"_s, u"H-20"_s};
    // By value: .9 before .10 before .100; one address twice goes by serial.
    QTest::newRow("address") << DeviceOrder::ipAddress
                             << QStringList{u"T-2"_s, u"H-20"_s, u"T-10"_s, u"B-1"_s, u"H-3"_s};
}

void TestDeviceOrder::orders()
{
    QFETCH(DeviceOrder, order);
    QFETCH(QStringList, expected);

    QCOMPARE(serials(sortDevices(fleet(), order)), expected);
    // The order does not depend on the order found.
    DeviceList reversed = fleet();
    std::reverse(reversed.begin(), reversed.end());
    if (order != DeviceOrder::found)
        QCOMPARE(serials(sortDevices(reversed, order)), expected);
}

void TestDeviceOrder::growingListStaysInOrder_data()
{
    QTest::addColumn<DeviceOrder>("order");
    QTest::addColumn<QList<int>>("steps");    // devices added at each delivery
    QTest::addColumn<QStringList>("filters"); // the filter text at each delivery

    for (const DeviceOrder order :
         {DeviceOrder::found, DeviceOrder::serialNumber, DeviceOrder::deviceType,
          DeviceOrder::version, DeviceOrder::ipAddress}) {
        const QByteArray name = deviceOrderName(order).toLatin1();
        QTest::newRow(name + ", one by one")
            << order << QList<int>(60, 1) << QStringList(60, QString());
        QTest::newRow(name + ", bursts, filtered")
            << order << QList<int>{7, 0, 25, 1, 27} << QStringList(5, u"1"_s);
        QStringList changing{QString(), u"tile"_s, u"tile"_s, u"3"_s, QString(), u"hub"_s};
        QTest::newRow(name + ", filter changing while it grows")
            << order << QList<int>{10, 10, 0, 15, 5, 20} << changing;
    }
}

void TestDeviceOrder::growingListStaysInOrder()
{
    QFETCH(DeviceOrder, order);
    QFETCH(QList<int>, steps);
    QFETCH(QStringList, filters);

    // Arrivals in a scrambled order, with keys that collide.
    DeviceList all;
    const QStringList types{u"Orvu-Tile"_s, u"Orvu-Hub3"_s, u"Orvu-Bridge"_s};
    for (int i = 0; i < 60; ++i) {
        const int k = (i * 37) % 60;
        all.append(device(u"S-%1"_s.arg(k), types[k % 3], u"1.%1.%2"_s.arg(k % 4).arg(k % 11),
                          u"198.18.%1.%2"_s.arg(k % 2).arg(k % 13 + 1)));
    }

    OrderedFilter shown;
    qsizetype delivered = 0;
    for (qsizetype step = 0; step < steps.size(); ++step) {
        delivered += steps[step];
        const DeviceList devices = all.mid(0, delivered);
        const DeviceList expected = filterDevices(sortDevices(devices, order), filters[step]);
        QCOMPARE(serials(shown.apply(devices, filters[step], order)), serials(expected));
    }
    // A new scan's list starts over; so does another order.
    const DeviceList fresh = all.mid(30, 10);
    QCOMPARE(serials(shown.apply(fresh, QString(), order)), serials(sortDevices(fresh, order)));
    QCOMPARE(serials(shown.apply(fresh, QString(), DeviceOrder::serialNumber)),
             serials(sortDevices(fresh, DeviceOrder::serialNumber)));
}

void TestDeviceOrder::rememberedInSettings_data()
{
    QTest::addColumn<QByteArray>("file"); // settings.ini as found; empty: none
    QTest::addColumn<DeviceOrder>("read");

    QTest::newRow("no file") << QByteArray() << DeviceOrder::found;
    QTest::newRow("address") << QByteArray("[list]\norder=address\n") << DeviceOrder::ipAddress;
    QTest::newRow("hand-edited") << QByteArray("[list]\norder = Version \n")
                                 << DeviceOrder::version;
    QTest::newRow("unknown") << QByteArray("[list]\norder=colour\n") << DeviceOrder::found;
}

void TestDeviceOrder::rememberedInSettings()
{
    QFETCH(QByteArray, file);
    QFETCH(DeviceOrder, read);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    if (!file.isEmpty()) {
        QFile ini(settingsFilePath(folder.path()));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[search]\naddresses=198.19.5.7\n\n" + file);
    }
    QCOMPARE(readDeviceOrder(folder.path()), read);

    // Each order comes back as written, and the file's other entries stay.
    for (const DeviceOrder order :
         {DeviceOrder::ipAddress, DeviceOrder::deviceType, DeviceOrder::found,
          DeviceOrder::serialNumber, DeviceOrder::version}) {
        QVERIFY(writeDeviceOrder(folder.path(), order));
        QCOMPARE(readDeviceOrder(folder.path()), order);
    }
    const QSettings settings(settingsFilePath(folder.path()), QSettings::IniFormat);
    QCOMPARE(settings.value(u"list/order"_s).toString(), u"version"_s);
    if (!file.isEmpty())
        QCOMPARE(settings.value(u"search/addresses"_s).toString(), u"198.19.5.7"_s);
}

void TestDeviceOrder::unwritableSettingsAreReported()
{
    // The folder's place is taken by a file: nothing can be written there,
    // whoever runs the test.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString blocked = folder.filePath(u"kelvarion"_s);
    QFile file(blocked);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(!writeDeviceOrder(blocked, DeviceOrder::ipAddress));
    QCOMPARE(readDeviceOrder(blocked), DeviceOrder::found);
}

QTEST_GUILESS_MAIN(TestDeviceOrder)
#include "tst_deviceorder.moc"
