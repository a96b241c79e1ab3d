// What a watch reports between complete scans: appeared, disappeared and
// changed devices, keyed by serial number, and when silent ones last answered.
#include "devicesightings.h"

#include "devicefixture.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// "A@1/1.0": serial A answering from 198.18.0.1 with version 1.0.
DeviceList scanOf(const QString &listing)
{
    DeviceList devices;
    for (const QString &entry : listing.split(u' ', Qt::SkipEmptyParts)) {
        const auto at = entry.indexOf(u'@');
        const auto slash = entry.indexOf(u'/');
        auto device = std::make_shared<UdpDevice>();
        device->serialNumber = entry.left(at);
        device->deviceType = u"Orvu-Tile"_s;
        device->identifyFrom =
            *Ipv4Address::fromString(u"198.18.0."_s + entry.mid(at + 1, slash - at - 1));
        device->version = entry.mid(slash + 1);
        devices.append(device);
    }
    return devices;
}

// "changed A address 198.18.0.1->198.18.0.3 version 1.0->1.1"
QString describe(const Sighting &s)
{
    static const QStringList names{u"appeared"_s, u"disappeared"_s, u"changed"_s};
    QString text = names[int(s.event)] + u' ' + s.device->serialNumber;
    if (s.event == SightingEvent::disappeared)
        text += u' ' + s.device->version; // as last seen
    if (s.previousAddress)
        text += u" address %1->%2"_s.arg(s.previousAddress->toString(),
                                         s.device->identifyFrom.toString());
    if (s.previousVersion)
        text += u" version %1->%2"_s.arg(*s.previousVersion, s.device->version);
    return text;
}
} // namespace

class TestDeviceSightings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void eventsOfTheLatestScan_data();
    void eventsOfTheLatestScan();
    void lastSeenIsTheLatestScanThatFoundIt();
    void clearForgetsEverything();
};

void TestDeviceSightings::eventsOfTheLatestScan_data()
{
    QTest::addColumn<QStringList>("scans");
    QTest::addColumn<QStringList>("events"); // of the last scan, in order
    QTest::addColumn<QStringList>("absent"); // afterwards, first seen first

    QTest::newRow("first scan: all appear, in list order")
        << QStringList{u"B@2/1.0 A@1/1.0"_s} << QStringList{u"appeared B"_s, u"appeared A"_s}
        << QStringList{};
    QTest::newRow("the same again: nothing")
        << QStringList{u"A@1/1.0 B@2/1.0"_s, u"B@2/1.0 A@1/1.0"_s} << QStringList{}
        << QStringList{};
    QTest::newRow("another version")
        << QStringList{u"A@1/1.0"_s, u"A@1/1.1"_s} << QStringList{u"changed A version 1.0->1.1"_s}
        << QStringList{};
    QTest::newRow("another address")
        << QStringList{u"A@1/1.0"_s, u"A@3/1.0"_s}
        << QStringList{u"changed A address 198.18.0.1->198.18.0.3"_s} << QStringList{};
    QTest::newRow("both in one line")
        << QStringList{u"A@1/1.0"_s, u"A@3/2.0"_s}
        << QStringList{u"changed A address 198.18.0.1->198.18.0.3 version 1.0->2.0"_s}
        << QStringList{};
    QTest::newRow("gone: after the listed ones, as last seen")
        << QStringList{u"A@1/1.0 B@2/1.0"_s, u"C@3/1.0 B@2/1.1"_s}
        << QStringList{u"appeared C"_s, u"changed B version 1.0->1.1"_s, u"disappeared A 1.0"_s}
        << QStringList{u"A"_s};
    QTest::newRow("gone is said once")
        << QStringList{u"A@1/1.0 B@2/1.0"_s, u"B@2/1.0"_s, u"B@2/1.0"_s} << QStringList{}
        << QStringList{u"A"_s};
    QTest::newRow("several gone: first seen first")
        << QStringList{u"C@3/1.0"_s, u"A@1/1.0 C@3/1.0 B@2/1.0"_s, u""_s}
        << QStringList{u"disappeared C 1.0"_s, u"disappeared A 1.0"_s, u"disappeared B 1.0"_s}
        << QStringList{u"C"_s, u"A"_s, u"B"_s};
    QTest::newRow("back, updated meanwhile: a return, not a change")
        << QStringList{u"A@1/1.0"_s, u""_s, u"A@4/1.1"_s} << QStringList{u"appeared A"_s}
        << QStringList{};
    QTest::newRow("back, then changed: compared with its return")
        << QStringList{u"A@1/1.0"_s, u""_s, u"A@4/1.1"_s, u"A@4/1.2"_s}
        << QStringList{u"changed A version 1.1->1.2"_s} << QStringList{};
    QTest::newRow("one serial twice in a scan counts once, as first listed")
        << QStringList{u"A@1/1.0"_s, u"A@1/1.0 A@9/6.6"_s} << QStringList{} << QStringList{};
}

void TestDeviceSightings::eventsOfTheLatestScan()
{
    QFETCH(QStringList, scans);
    QFETCH(QStringList, events);
    QFETCH(QStringList, absent);

    DeviceSightings sightings;
    const QDateTime start(QDate(2026, 12, 16), QTime(7, 0));
    QList<Sighting> last;
    for (qsizetype i = 0; i < scans.size(); ++i)
        last = sightings.scanCompleted(scanOf(scans[i]), start.addSecs(30 * i));
    QStringList seen;
    for (const Sighting &s : last)
        seen << describe(s);
    QCOMPARE(seen, events);
    QCOMPARE(serials(sightings.absentDevices()), absent);
    QCOMPARE(QStringList(sightings.absentLastSeen().keys()).size(), absent.size());
}

void TestDeviceSightings::lastSeenIsTheLatestScanThatFoundIt()
{
    DeviceSightings sightings;
    const QDateTime first(QDate(2026, 12, 16), QTime(7, 0));
    sightings.scanCompleted(scanOf(u"A@1/1.0 B@2/1.0"_s), first);
    sightings.scanCompleted(scanOf(u"B@2/1.0"_s), first.addSecs(30));
    sightings.scanCompleted(scanOf(u""_s), first.addSecs(60));
    const auto lastSeen = sightings.absentLastSeen();
    QCOMPARE(lastSeen.value(u"A"_s), first);
    QCOMPARE(lastSeen.value(u"B"_s), first.addSecs(30));
    // First seen first.
    QCOMPARE(serials(sightings.absentDevices()), (QStringList{u"A"_s, u"B"_s}));
}

void TestDeviceSightings::clearForgetsEverything()
{
    DeviceSightings sightings;
    const QDateTime now = QDateTime::currentDateTime();
    sightings.scanCompleted(scanOf(u"A@1/1.0"_s), now);
    sightings.scanCompleted(scanOf(u""_s), now);
    sightings.clear();
    QVERIFY(sightings.absentDevices().isEmpty());
    const auto again = sightings.scanCompleted(scanOf(u"A@1/1.0"_s), now);
    QCOMPARE(again.size(), 1);
    QCOMPARE(again.first().event, SightingEvent::appeared);
}

QTEST_GUILESS_MAIN(TestDeviceSightings)
#include "tst_devicesightings.moc"
