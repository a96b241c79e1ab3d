// What scan --watch --metrics tells a monitoring system: label values that
// no device text can break out of, the devices a watch keeps, and the alert
// rules the README gives. Judged by Prometheus's own promtool where it is
// installed.
#include "devicefixture.h"
#include "devicesightings.h"
#include "processrun.h"
#include "watchmetrics.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// A guard against a hang, not a timing the tool must meet.
constexpr int kLimitMs = 60000;

QString promtool()
{
    return QStandardPaths::findExecutable(u"promtool"_s);
}

// promtool check metrics reads the exposition from standard input; exit 0
// means the parser took it and the linter found nothing to say.
ProcessRun checkMetrics(const QByteArray &exposition)
{
    QProcess tool;
    tool.start(promtool(), {u"check"_s, u"metrics"_s});
    tool.write(exposition);
    tool.closeWriteChannel();
    return finishRun(tool, kLimitMs);
}

QDateTime at(qint64 msecsSinceEpoch)
{
    return QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch, Qt::UTC);
}

// The sample lines of one family, in the file's order.
QStringList samples(const QByteArray &exposition, const QString &family)
{
    QStringList lines;
    for (const QString &line : QString::fromUtf8(exposition).split(u'\n')) {
        if (line.startsWith(family + u'{') || line.startsWith(family + u' '))
            lines << line;
    }
    return lines;
}
} // namespace

class TestWatchMetrics : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hostileTextsStayInTheirLabel_data();
    void hostileTextsStayInTheirLabel();
    void expositionAsWritten();
    void devicesTheWatchKeeps();
    void alertRulesHold();
};

void TestWatchMetrics::hostileTextsStayInTheirLabel_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("quoted"); // between the label's quotes

    QTest::newRow("plain") << u"Orvu-Hub3"_s << u"Orvu-Hub3"_s;
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("quote closing the label early")
        << u"Hub\",serial=\"forged"_s << u"Hub\\\",serial=\\\"forged"_s;
    QTest::newRow("backslash at the end") << u"C:\\"_s << u"C:\\\\"_s;
    // Unescaped, \" would read as an escaped quote and swallow the rest.
    QTest::newRow("backslash before a quote") << u"a\\\"b"_s << u"a\\\\\\\"b"_s;
    QTest::newRow("line break starting a forged sample")
        << u"x\nkelvarion_device_up{serial=\"A\"} 1"_s
        << u"x\\nkelvarion_device_up{serial=\\\"A\\\"} 1"_s;
    // A backslash and an n are two characters, not a line break.
    QTest::newRow("an escape written out") << u"1.0\\n"_s << u"1.0\\\\n"_s;
    QTest::newRow("carriage return, tab, terminal escape, bell, delete")
        << u"a\r\tb\x1b[31m\x07\x7f"_s << u"a\r\tb\x1b[31m\x07\x7f"_s;
    QTest::newRow("characters a device sends one byte each")
        << u"K\u00fcche\u00ff"_s << u"K\u00fcche\u00ff"_s;
    QTest::newRow("right-to-left override") << u"1\u202e2"_s << u"1\u202e2"_s;
    QTest::newRow("comment sign") << u"# HELP x"_s << u"# HELP x"_s;
}

void TestWatchMetrics::hostileTextsStayInTheirLabel()
{
    QFETCH(QString, text);
    QFETCH(QString, quoted);
    QCOMPARE(prometheusLabelValue(text), quoted);

    // The same text as the serial number, the type and the version of a
    // device: each family still has one sample, on one line.
    WatchMetrics metrics;
    metrics.devices = {DeviceMetric{makeDevice(text, text, text), true, at(1000), false}};
    metrics.scanEnded = at(2000);
    const QByteArray exposition = prometheusText(metrics);
    const QStringList info = samples(exposition, u"kelvarion_device_info"_s);
    QCOMPARE(info.size(), 1);
    QCOMPARE(info[0], u"kelvarion_device_info{serial=\"%1\",type=\"%1\",version=\"%1\","
                      "ip=\"198.18.0.10\"} 1"_s.arg(quoted));
    QCOMPARE(samples(exposition, u"kelvarion_device_up"_s),
             QStringList{u"kelvarion_device_up{serial=\"%1\"} 1"_s.arg(quoted)});

    if (promtool().isEmpty())
        QSKIP("promtool is not installed (Debian package prometheus; scripts/setup installs it)");
    const ProcessRun run = checkMetrics(exposition);
    QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err + QString::fromUtf8(exposition)));
}

// The whole file once, byte for byte: every family with HELP and TYPE, times
// in seconds to the millisecond, and no time stamp on any sample.
void TestWatchMetrics::expositionAsWritten()
{
    WatchMetrics metrics;
    DevicePtr hub = makeDevice(u"Orvu-Hub3"_s, u"HUB3-000101"_s, u"3.1.4"_s, u"198.18.0.11"_s);
    DevicePtr sensor =
        makeDevice(u"Orvu-Sensor"_s, u"SENSOR-000404"_s, u"0.9.1"_s, u"198.18.0.41"_s);
    metrics.devices = {DeviceMetric{hub, true, at(1714557603042), true},
                       DeviceMetric{sensor, false, at(1714557543000), false}};
    metrics.scanEnded = at(1714557603042);
    metrics.scanDuration = std::chrono::milliseconds(4305);
    metrics.cutShort = true;
    const QByteArray expected =
        "# HELP kelvarion_device_up Whether the device answered the latest complete scan (1) or "
        "has gone silent (0).\n"
        "# TYPE kelvarion_device_up gauge\n"
        "kelvarion_device_up{serial=\"HUB3-000101\"} 1\n"
        "kelvarion_device_up{serial=\"SENSOR-000404\"} 0\n"
        "# HELP kelvarion_device_last_seen_timestamp_seconds When the latest complete scan that "
        "found the device ended, in seconds since 1970.\n"
        "# TYPE kelvarion_device_last_seen_timestamp_seconds gauge\n"
        "kelvarion_device_last_seen_timestamp_seconds{serial=\"HUB3-000101\"} 1714557603.042\n"
        "kelvarion_device_last_seen_timestamp_seconds{serial=\"SENSOR-000404\"} 1714557543.000\n"
        "# HELP kelvarion_device_info What the device said of itself when last found, with the "
        "address it answered from; always 1.\n"
        "# TYPE kelvarion_device_info gauge\n"
        "kelvarion_device_info{serial=\"HUB3-000101\",type=\"Orvu-Hub3\",version=\"3.1.4\","
        "ip=\"198.18.0.11\"} 1\n"
        "kelvarion_device_info{serial=\"SENSOR-000404\",type=\"Orvu-Sensor\",version=\"0.9.1\","
        "ip=\"198.18.0.41\"} 1\n"
        "# HELP kelvarion_device_ip_conflict Whether another device of the latest complete scan "
        "uses the same IP address (1) or not (0).\n"
        "# TYPE kelvarion_device_ip_conflict gauge\n"
        "kelvarion_device_ip_conflict{serial=\"HUB3-000101\"} 1\n"
        "kelvarion_device_ip_conflict{serial=\"SENSOR-000404\"} 0\n"
        "# HELP kelvarion_devices Devices that answered the latest complete scan.\n"
        "# TYPE kelvarion_devices gauge\n"
        "kelvarion_devices 1\n"
        "# HELP kelvarion_scan_duration_seconds How long the latest scan took.\n"
        "# TYPE kelvarion_scan_duration_seconds gauge\n"
        "kelvarion_scan_duration_seconds 4.305\n"
        "# HELP kelvarion_scan_timestamp_seconds When the latest scan ended, in seconds since "
        "1970.\n"
        "# TYPE kelvarion_scan_timestamp_seconds gauge\n"
        "kelvarion_scan_timestamp_seconds 1714557603.042\n"
        "# HELP kelvarion_scan_cut_short Whether the latest scan ended at its time limit before "
        "the network fell quiet (1); the device values are then those of the latest complete "
        "scan.\n"
        "# TYPE kelvarion_scan_cut_short gauge\n"
        "kelvarion_scan_cut_short 1\n";
    QCOMPARE(prometheusText(metrics), expected);

    if (promtool().isEmpty())
        QSKIP("promtool is not installed (Debian package prometheus; scripts/setup installs it)");
    ProcessRun run = checkMetrics(expected);
    QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
    // Before the first complete scan there is no device: the families stand
    // without samples, which the format allows.
    run = checkMetrics(prometheusText(WatchMetrics{{}, at(0), {}, true}));
    QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
}

// Through three complete scans: who is up, who has gone and since when, who
// conflicts, and that a forgotten device leaves the file.
void TestWatchMetrics::devicesTheWatchKeeps()
{
    DeviceSightings sightings;
    sightings.setForgetAfter(std::chrono::seconds(90));
    const QDateTime first = at(1714557600000);
    const QDateTime second = first.addSecs(60);
    const QDateTime third = first.addSecs(120);

    const DevicePtr leaving = makeDevice(u"Orvu-Dock"_s, u"LEAVING"_s, u"4.0"_s, u"198.18.0.1"_s);
    const DevicePtr tile = makeDevice(u"Orvu-Tile"_s, u"TILE"_s, u"1.0"_s, u"198.18.0.2"_s);
    const DevicePtr sharing = makeDevice(u"Orvu-Tile"_s, u"SHARING"_s, u"1.0"_s, u"198.18.0.2"_s);
    // A second device claiming TILE's serial number from another address:
    // one series per serial number, the first listed.
    const DevicePtr twin = makeDevice(u"Orvu-Tile"_s, u"TILE"_s, u"9.9"_s, u"198.18.0.9"_s);

    DeviceList listed{leaving, tile, sharing};
    sightings.scanCompleted(listed, first);
    QList<DeviceMetric> metrics = deviceMetrics(listed, first, sightings);
    QCOMPARE(metrics.size(), 3);
    QVERIFY(!metrics[0].ipConflict && metrics[1].ipConflict && metrics[2].ipConflict);

    listed = {tile, twin, sharing};
    sightings.scanCompleted(listed, second);
    metrics = deviceMetrics(listed, second, sightings);
    QCOMPARE(metrics.size(), 3);
    QCOMPARE(metrics[0].device, tile);
    QVERIFY(metrics[0].up && metrics[0].ipConflict);
    QCOMPARE(metrics[0].lastSeen, second);
    QCOMPARE(metrics[1].device, sharing);
    QCOMPARE(metrics[2].device, leaving);
    QVERIFY(!metrics[2].up);
    QCOMPARE(metrics[2].lastSeen, first);
    WatchMetrics watch{metrics, second, std::chrono::milliseconds(4000), false};
    QByteArray exposition = prometheusText(watch);
    QVERIFY(exposition.contains("\nkelvarion_device_up{serial=\"LEAVING\"} 0\n"));
    QVERIFY(exposition.contains("\nkelvarion_device_last_seen_timestamp_seconds"
                                "{serial=\"LEAVING\"} 1714557600.000\n"));
    QVERIFY(exposition.contains("\nkelvarion_devices 2\n"));
    QCOMPARE(samples(exposition, u"kelvarion_device_info"_s).filter(u"serial=\"TILE\""_s).size(), 1);

    // Past the retention LEAVING is forgotten and leaves the file; SHARING,
    // silent now, conflicts with nobody answering.
    listed = {tile};
    sightings.scanCompleted(listed, third);
    metrics = deviceMetrics(listed, third, sightings);
    QCOMPARE(metrics.size(), 2);
    QCOMPARE(metrics[1].device, sharing);
    QVERIFY(!metrics[1].up && !metrics[1].ipConflict);
    QVERIFY(!metrics[0].ipConflict);
    watch.devices = metrics;
    exposition = prometheusText(watch);
    QVERIFY2(!exposition.contains("LEAVING"), exposition.constData());
}

// The rules the README shows are the file in docs/monitoring, and they
// raise their alerts when they should and not before.
void TestWatchMetrics::alertRulesHold()
{
    const QString rulesPath = QStringLiteral(KELVARION_SOURCE_DIR "/docs/monitoring/kelvarion-alerts.yml");
    QFile rules(rulesPath);
    QVERIFY2(rules.open(QIODevice::ReadOnly), qPrintable(rulesPath));
    QFile readme(QStringLiteral(KELVARION_SOURCE_DIR "/README.md"));
    QVERIFY(readme.open(QIODevice::ReadOnly));
    QVERIFY2(readme.readAll().contains(rules.readAll()),
             "the README's alert rules differ from docs/monitoring/kelvarion-alerts.yml");

    if (promtool().isEmpty())
        QSKIP("promtool is not installed (Debian package prometheus; scripts/setup installs it)");
    QProcess check;
    check.start(promtool(), {u"check"_s, u"rules"_s, rulesPath});
    ProcessRun run = finishRun(check, kLimitMs);
    QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
    QProcess test;
    test.start(promtool(), {u"test"_s, u"rules"_s,
                            QStringLiteral(KELVARION_TEST_DATA "/kelvarion-alerts-test.yml")});
    run = finishRun(test, kLimitMs);
    QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
}

QTEST_GUILESS_MAIN(TestWatchMetrics)
#include "tst_watchmetrics.moc"
