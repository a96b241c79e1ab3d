// What a watch reports between complete scans: appeared, disappeared,
// changed and forgotten devices, keyed by serial number, and when silent ones
// last answered; how long silent ones are kept, and how many.
#include "devicesightings.h"

#include "devicefixture.h"
#include "scanwatchsetting.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// "A@1/1.0": serial A answering from 198.18.0.1 with version 1.0.
DeviceList scanOf(const QString &listing)
{
    // An empty listing gives an empty list, which stands for a scan that found nothing.
    // SkipEmptyParts also swallows the leading space that is left when a listing is cut from "60:
    // B@2/1.0".
    DeviceList devices;
    for (const QString &entry : listing.split(u' ', Qt::SkipEmptyParts)) {
        // For "A@3/1.0" at is 1 and slash is 3, so the serial is "A", the octet "3" and the
        // version "1.0". Both marks must be present and the number must be a valid last octet, as
        // the parsed address is dereferenced directly.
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
    // The event's integer value is the index, so the order here must follow the values of
    // SightingEvent, and a new event needs its name added.
    static const QStringList names{u"appeared"_s, u"disappeared"_s, u"changed"_s, u"forgotten"_s};
    QString text = names[int(s.event)] + u' ' + s.device->serialNumber;
    // An appeared line carries no version, so the expected texts for it say nothing about one.
    if (s.event == SightingEvent::disappeared || s.event == SightingEvent::forgotten)
        text += u' ' + s.device->version; // as last seen
    // Only the parts that changed have a previous value, so an unchanged address leaves no trace
    // in the text. The new value is read from the sighting's device, which must therefore be the
    // record of the latest scan.
    if (s.previousAddress)
        text += u" address %1->%2"_s.arg(s.previousAddress->toString(),
                                         s.device->identifyFrom.toString());
    if (s.previousVersion)
        text += u" version %1->%2"_s.arg(*s.previousVersion, s.device->version);
    return text;
}
} // namespace

// Qt Test pairs each _data slot with the slot of the same name, so the two must be renamed
// together. No DeviceSightings is shared between tests; each one that needs it builds its own, and
// the order of the slots does not matter.
class TestDeviceSightings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void eventsOfTheLatestScan_data();
    void eventsOfTheLatestScan();
    void lastSeenIsTheLatestScanThatFoundIt();
    void clearForgetsEverything();
    void forgottenAfterTheRetention_data();
    void forgottenAfterTheRetention();
    void absentDevicesBounded();
    void retentionsAsWritten_data();
    void retentionsAsWritten();
    void retentionFromSettings();
};

void TestDeviceSightings::eventsOfTheLatestScan_data()
{
    QTest::addColumn<QStringList>("scans");
    QTest::addColumn<QStringList>("events"); // of the last scan, in order
    QTest::addColumn<QStringList>("absent"); // afterwards, first seen first

    QTest::newRow("first scan: all appear, in list order")
        << QStringList{u"B@2/1.0 A@1/1.0"_s} << QStringList{u"appeared B"_s, u"appeared A"_s}
        << QStringList{};
    // The second scan lists the same devices the other way round: a different position in the list
    // is not a change.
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
    // Events of listed devices follow the order of the latest list, C before B, although B has
    // been known for longer. A is missing from that list and comes after them.
    QTest::newRow("gone: after the listed ones, as last seen")
        << QStringList{u"A@1/1.0 B@2/1.0"_s, u"C@3/1.0 B@2/1.1"_s}
        << QStringList{u"appeared C"_s, u"changed B version 1.0->1.1"_s, u"disappeared A 1.0"_s}
        << QStringList{u"A"_s};
    QTest::newRow("gone is said once")
        << QStringList{u"A@1/1.0 B@2/1.0"_s, u"B@2/1.0"_s, u"B@2/1.0"_s} << QStringList{}
        << QStringList{u"A"_s};
    // C was seen in the first scan and keeps its first place, although the second scan lists A
    // ahead of it. A and B follow in the order of the scan that introduced them.
    QTest::newRow("several gone: first seen first")
        << QStringList{u"C@3/1.0"_s, u"A@1/1.0 C@3/1.0 B@2/1.0"_s, u""_s}
        << QStringList{u"disappeared C 1.0"_s, u"disappeared A 1.0"_s, u"disappeared B 1.0"_s}
        << QStringList{u"C"_s, u"A"_s, u"B"_s};
    // Address and version both differ from the first scan, yet the text must be a bare "appeared
    // A", so a return must carry no previous address and no previous version.
    QTest::newRow("back, updated meanwhile: a return, not a change")
        << QStringList{u"A@1/1.0"_s, u""_s, u"A@4/1.1"_s} << QStringList{u"appeared A"_s}
        << QStringList{};
    // The comparison is with 4/1.1 from the return. Against the first scan's 1/1.0 the text would
    // also name an address change.
    QTest::newRow("back, then changed: compared with its return")
        << QStringList{u"A@1/1.0"_s, u""_s, u"A@4/1.1"_s, u"A@4/1.2"_s}
        << QStringList{u"changed A version 1.1->1.2"_s} << QStringList{};
    // The second entry would show up as a change of both address and version if it were taken into
    // account.
    QTest::newRow("one serial twice in a scan counts once, as first listed")
        << QStringList{u"A@1/1.0"_s, u"A@1/1.0 A@9/6.6"_s} << QStringList{} << QStringList{};
}

// Runs all scans of a row through one DeviceSightings, 30 seconds apart from a fixed start, so
// nothing depends on the clock. The rows span a few minutes at most, far below the default
// retention of a day, so no forgotten event can mix in.
void TestDeviceSightings::eventsOfTheLatestScan()
{
    QFETCH(QStringList, scans);
    QFETCH(QStringList, events);
    QFETCH(QStringList, absent);

    DeviceSightings sightings;
    const QDateTime start(QDate(2026, 12, 16), QTime(7, 0));
    QList<Sighting> last;
    // Each round overwrites the events of the one before, so the earlier scans only build up the
    // state.
    for (qsizetype i = 0; i < scans.size(); ++i)
        last = sightings.scanCompleted(scanOf(scans[i]), start.addSecs(30 * i));
    QStringList seen;
    for (const Sighting &s : last)
        seen << describe(s);
    QCOMPARE(seen, events);
    QCOMPARE(serials(sightings.absentDevices()), absent);
    // The serials are checked above; here the table of last-seen times must hold just as many
    // entries as there are absent devices.
    QCOMPARE(QStringList(sightings.absentLastSeen().keys()).size(), absent.size());
}

// A is last found at 0 s and B at 30 s. The time kept must be that of the last scan with an
// answer, not of the scan that first missed the device, which would be 30 s for A and 60 s for B.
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
    // This empty scan makes A absent, so that clear() has an absent device to drop; otherwise the
    // list would be empty without it.
    sightings.scanCompleted(scanOf(u""_s), now);
    sightings.clear();
    QVERIFY(sightings.absentDevices().isEmpty());
    const auto again = sightings.scanCompleted(scanOf(u"A@1/1.0"_s), now);
    QCOMPARE(again.size(), 1);
    QCOMPARE(again.first().event, SightingEvent::appeared);
}

void TestDeviceSightings::forgottenAfterTheRetention_data()
{
    QTest::addColumn<int>("retention"); // seconds; 0: the default
    // The seconds count from the common start, not from the previous scan.
    QTest::addColumn<QStringList>("scans"); // "SECONDS: listing"
    QTest::addColumn<QStringList>("events"); // of the last scan, in order
    QTest::addColumn<QStringList>("absent"); // afterwards

    // A last answered at 0 s, so its absence at 3600 s equals the retention and it stays. The
    // count starts at that last answer, not at 60 s, when A was first missed.
    QTest::newRow("absent for just the retention: kept")
        << 3600 << QStringList{u"0: A@1/1.0 B@2/1.0"_s, u"60: B@2/1.0"_s, u"3600: B@2/1.0"_s}
        << QStringList{} << QStringList{u"A"_s};
    QTest::newRow("a second longer: forgotten, as last seen")
        << 3600 << QStringList{u"0: A@1/1.0 B@2/1.0"_s, u"60: B@2/1.0"_s, u"3601: B@2/1.0"_s}
        << QStringList{u"forgotten A 1.0"_s} << QStringList{};
    // The first scan to miss A comes 61 s after its last answer, already past the 60 s allowed, so
    // both events fall into one scan, the disappearance first.
    QTest::newRow("gone and forgotten in one scan")
        << 60 << QStringList{u"0: A@1/1.0 B@2/1.0"_s, u"61: B@2/1.0"_s}
        << QStringList{u"disappeared A 1.0"_s, u"forgotten A 1.0"_s} << QStringList{};
    // B last answered at 0 s and A at 50 s, so at 200 s they have been absent for 200 s and 150 s,
    // both over the limit of 100 s. A heads the first list, so the expected order shows that
    // length of absence decides, not first sighting.
    QTest::newRow("forgotten longest absent first")
        << 100 << QStringList{u"0: A@1/1.0 B@2/1.0 C@3/1.0"_s, u"50: A@1/1.0 C@3/1.0"_s,
                              u"60: C@3/1.0"_s, u"200: C@3/1.0"_s}
        << QStringList{u"forgotten B 1.0"_s, u"forgotten A 1.0"_s} << QStringList{};
    QTest::newRow("back after being forgotten: appeared, as new")
        << 60 << QStringList{u"0: A@1/1.0"_s, u"30: "_s, u"100: "_s, u"130: A@4/2.0"_s}
        << QStringList{u"appeared A"_s} << QStringList{};
    // A returns at 60 s, just within the limit. The 140 s until the next scan do not count against
    // it, because a device found by the latest scan is not absent.
    QTest::newRow("back within the retention: kept")
        << 60 << QStringList{u"0: A@1/1.0"_s, u"30: "_s, u"60: A@1/1.0"_s, u"200: A@1/1.0"_s}
        << QStringList{} << QStringList{};
    QTest::newRow("the default: a day")
        << 0 << QStringList{u"0: A@1/1.0 B@2/1.0"_s, u"30: B@2/1.0"_s, u"86400: B@2/1.0"_s}
        << QStringList{} << QStringList{u"A"_s};
    QTest::newRow("the default, past a day")
        << 0 << QStringList{u"0: A@1/1.0 B@2/1.0"_s, u"30: B@2/1.0"_s, u"86401: B@2/1.0"_s}
        << QStringList{u"forgotten A 1.0"_s} << QStringList{};
}

void TestDeviceSightings::forgottenAfterTheRetention()
{
    QFETCH(int, retention);
    QFETCH(QStringList, scans);
    QFETCH(QStringList, events);
    QFETCH(QStringList, absent);

    DeviceSightings sightings;
    // With 0 the setter is not called at all, which leaves the built-in default in force for the
    // last two rows.
    if (retention > 0)
        sightings.setForgetAfter(std::chrono::seconds(retention));
    const QDateTime start(QDate(2026, 12, 16), QTime(7, 0));
    QList<Sighting> last;
    for (const QString &scan : scans) {
        // "60: B@2/1.0" splits into 60 and " B@2/1.0"; "30: " leaves a blank listing, a scan that
        // found nothing.
        const auto colon = scan.indexOf(u':');
        const QDateTime when = start.addSecs(scan.left(colon).toInt());
        last = sightings.scanCompleted(scanOf(scan.mid(colon + 1)), when);
    }
    QStringList seen;
    for (const Sighting &s : last) {
        seen << describe(s);
        // Only a forgotten event carries the time of the last answer; for every other one,
        // disappeared included, it must be an invalid QDateTime.
        QCOMPARE(s.lastSeen.isValid(), s.event == SightingEvent::forgotten);
    }
    QCOMPARE(seen, events);
    QCOMPARE(serials(sightings.absentDevices()), absent);
}

// A host announcing new serial numbers every scan: only so many absent
// devices are kept, the ones absent longest going first, and the count
// holds however long the watch runs.
void TestDeviceSightings::absentDevicesBounded()
{
    DeviceSightings sightings;
    const QDateTime start(QDate(2026, 12, 16), QTime(7, 0));
    // The scan number is part of each serial, so no two of these scans share a device and each one
    // makes all 5,000 of the scan before it disappear.
    const auto invented = [](int scan) {
        DeviceList devices;
        for (int i = 0; i < 5000; ++i) {
            auto device = std::make_shared<UdpDevice>();
            device->serialNumber = u"FAKE-%1-%2"_s.arg(scan).arg(i);
            devices.append(device);
        }
        return devices;
    };
    sightings.scanCompleted(invented(0), start);
    sightings.scanCompleted(invented(1), start.addSecs(30));
    QCOMPARE(sightings.absentDevices().size(), 5000);
    const auto third = sightings.scanCompleted(invented(2), start.addSecs(60));
    // Scans 0 and 1 are absent now, 10,000 devices. The event count below leaves no room for
    // forgotten ones, so these two checks hold only while kMaxAbsentDevices is 10,000.
    QCOMPARE(sightings.absentDevices().size(), kMaxAbsentDevices);
    QCOMPARE(third.count(), 10000); // 5,000 appeared, 5,000 disappeared
    // Scan 2 would raise the absent to 15,000, so 5,000 must go. Only 90 s have passed, so the
    // limit on their number removes them, not the retention.
    const auto fourth = sightings.scanCompleted(invented(3), start.addSecs(90));
    QCOMPARE(sightings.absentDevices().size(), kMaxAbsentDevices);
    // The first scan's devices, absent longest, go first, in the order seen.
    QStringList forgotten;
    for (const Sighting &s : fourth) {
        if (s.event == SightingEvent::forgotten)
            forgotten << s.device->serialNumber;
    }
    QCOMPARE(forgotten.size(), 5000);
    QCOMPARE(forgotten.first(), u"FAKE-0-0"_s);
    QCOMPARE(forgotten.last(), u"FAKE-0-4999"_s);
    QCOMPARE(serials(sightings.absentDevices()).first(), u"FAKE-1-0"_s);
    // Forgotten is forgotten: the same serial back is new.
    const auto back = sightings.scanCompleted(DeviceList{invented(0).first()}, start.addSecs(120));
    // The same scan also makes the devices of scan 3 disappear. The event wanted is the first one
    // because listed devices are reported ahead of missing ones.
    QCOMPARE(back.first().event, SightingEvent::appeared);
}

void TestDeviceSightings::retentionsAsWritten_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("seconds"); // 0: refused

    QTest::newRow("seconds") << u"90"_s << qint64(90);
    QTest::newRow("seconds, with the unit") << u"90s"_s << qint64(90);
    QTest::newRow("minutes") << u"30m"_s << qint64(1800);
    QTest::newRow("hours") << u"24h"_s << qint64(86400);
    // The upper limit is inclusive: 365 days pass and 366 are refused.
    QTest::newRow("days, up to a year") << u"365d"_s << qint64(365 * 86400);
    QTest::newRow("spaces around") << u" 2h "_s << qint64(7200);
    QTest::newRow("zero") << u"0"_s << qint64(0);
    QTest::newRow("over a year") << u"366d"_s << qint64(0);
    QTest::newRow("negative") << u"-5m"_s << qint64(0);
    QTest::newRow("a unit alone") << u"h"_s << qint64(0);
    QTest::newRow("an unknown unit") << u"3w"_s << qint64(0);
    QTest::newRow("two units") << u"1h30m"_s << qint64(0);
    QTest::newRow("a fraction") << u"1.5h"_s << qint64(0);
    // The value would be 1, a valid number of seconds, so it is the length of the text that is
    // refused here.
    QTest::newRow("too many digits") << u"000000000001"_s << qint64(0);
    QTest::newRow("empty") << QString() << qint64(0);
}

void TestDeviceSightings::retentionsAsWritten()
{
    QFETCH(QString, text);
    QFETCH(qint64, seconds);
    const auto retention = parseForgetAfter(text);
    // Zero marks a refused text, which works because no accepted text may give a retention of
    // zero.
    QCOMPARE(retention.has_value(), seconds > 0);
    if (retention)
        QCOMPARE(qint64(retention->count()), seconds);
}

void TestDeviceSightings::retentionFromSettings()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // Each call replaces the whole file. The QFile is closed when the lambda returns, so the text
    // is on disk before readForgetAfter looks for it.
    const auto write = [&](const QByteArray &text) {
        QFile file(folder.filePath(u"settings.ini"_s));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    };
    // No settings.ini exists yet, so the default applies.
    QCOMPARE(readForgetAfter(folder.path()), kDefaultForgetAfter);
    write("[scan]\nforget-after=90m\n");
    QCOMPARE(readForgetAfter(folder.path()), std::chrono::seconds(5400));
    // An unreadable value gives the default again, not the 90 minutes read a moment ago.
    write("[scan]\nforget-after=forever\n");
    QCOMPARE(readForgetAfter(folder.path()), kDefaultForgetAfter);
    // QSettings takes an unquoted comma in an INI file as a list separator, so this value arrives
    // as two entries. It must count as invalid instead of giving its first entry.
    write("[scan]\nforget-after=1h, 2h\n");
    QCOMPARE(readForgetAfter(folder.path()), kDefaultForgetAfter);
}

// No window is needed, so a core application is enough. The .moc include has to stay, because the
// class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestDeviceSightings)
#include "tst_devicesightings.moc"
