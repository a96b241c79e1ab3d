// scan --watch against devices that go silent, are forgotten, come back, move
// and are updated: the lines it prints, the metrics file it keeps for
// monitoring, the refusals before anything is sent, and a clean end on Ctrl+C
// or a termination request.
#include "clilab.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QRegularExpression>
#include <QStandardPaths>

#include <sys/stat.h>

#include <csignal>
#include <functional>

using namespace Qt::StringLiterals;

namespace {
// The lab plays this fleet on segment 1; the test stops and resumes it.
const QString kLabFleet = u"watch"_s;
const QString kLeaving = u"LEAVING-000801"_s;
const QString kSteady = u"STEADY-000901"_s;
const QString kMoving = u"MOVING-000902"_s;
// Where a text line starts: when its scan completed, local time with offset.
const QString kTime = u"^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d(Z|[+-]\\d\\d:\\d\\d)"_s;
// A guard against a hang, not a timing the tool must meet.
constexpr int kLimitMs = 30000;

// A fleet of segment 2 that the test plays itself, so it can put another
// fleet in its place: the same devices, one of them moved and updated.
QByteArray secondSegment(const QString &movingAddress, const QString &movingVersion)
{
    return uR"({"segment": 2, "devices": [
  {"deviceType": "Orvu-Tile", "serialNumber": "%1", "address": "198.19.9.1", "version": "1.0.0"},
  {"deviceType": "Orvu-Hub2", "serialNumber": "%2", "address": "%3", "version": "%4"}
]})"_s.arg(kSteady, kMoving, movingAddress, movingVersion)
        .toUtf8();
}

// A device on segment 2 whose type and version try to break out of the label
// that carries them: a quote to end it, a backslash to eat the closing quote,
// a line break to start a sample claiming that the paused device still
// answers.
const QString kHostile = u"HOSTILE-000903"_s;
QByteArray hostileSegment()
{
    const QJsonObject device{
        {u"deviceType"_s, u"Orvu \"Hub\" C:\\\nkelvarion_device_up{serial=\"LEAVING-000801\"} 1"_s},
        {u"serialNumber"_s, kHostile},
        {u"address"_s, u"198.19.9.1"_s},
        {u"version"_s, u"2.0\\\" \n# EOF"_s}};
    return QJsonDocument(QJsonObject{{u"segment"_s, 2}, {u"devices"_s, QJsonArray{device}}})
        .toJson();
}

// The samples of a metrics file by what precedes their value.
QMap<QString, QString> samplesOf(const QByteArray &exposition)
{
    QMap<QString, QString> samples;
    for (const QString &line : QString::fromUtf8(exposition).split(u'\n', Qt::SkipEmptyParts)) {
        if (line.startsWith(u'#'))
            continue;
        const qsizetype space = line.lastIndexOf(u' ');
        samples.insert(line.left(space), line.mid(space + 1));
    }
    return samples;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

ino_t inodeOf(const QString &path)
{
    struct stat info = {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// kelvarion-cli scan --watch, read line by line as it goes.
class Watch
{
public:
    explicit Watch(CliLab &lab) : m_lab(lab) {}
    ~Watch()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    void start(const QStringList &args)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"XDG_CONFIG_HOME"_s, m_lab.path(u"config"_s));
        environment.insert(u"LANG"_s, u"C.UTF-8"_s);
        m_process.setProcessEnvironment(environment);
        m_process.setStandardInputFile(QProcess::nullDevice());
        // Short scans, and the scans' end on standard error to pace the test.
        m_process.start(QStringLiteral(KELVARION_CLI),
                        QStringList{u"scan"_s, u"--timeout"_s, u"0.3"_s, u"--verbose"_s} + args);
    }

    // Reads until `enough` holds for the lines so far; false on a hang.
    bool waitFor(const std::function<bool()> &enough)
    {
        QElapsedTimer clock;
        clock.start();
        while (!enough()) {
            if (clock.elapsed() > kLimitMs || m_process.state() == QProcess::NotRunning)
                return false;
            m_process.waitForReadyRead(200);
            read();
        }
        return true;
    }

    bool waitForLine(const QString &pattern)
    {
        const QRegularExpression line(pattern);
        return waitFor([&] { return !m_lines.filter(line).isEmpty(); });
    }

    // Waits for the scan that is running now to end: what the test changes
    // next falls between two scans.
    bool waitForScanEnd()
    {
        const qsizetype ended = m_scansEnded;
        return waitFor([&] { return m_scansEnded > ended; });
    }

    // Signals the tool and collects all it wrote until it ended.
    ProcessRun stop(int signal)
    {
        ::kill(pid_t(m_process.processId()), signal);
        ProcessRun run = finishRun(m_process, kLimitMs);
        m_rawOut += run.out;
        read(run.out);
        run.out = m_rawOut;
        return run;
    }

    const QStringList &lines() const { return m_lines; }
    QStringList linesAbout(const QString &serial) const
    {
        return m_lines.filter(QRegularExpression(u"\\b"_s + serial + u"\\b"_s));
    }

private:
    void read(const QString &late = {})
    {
        const QString out =
            late.isNull() ? QString::fromUtf8(m_process.readAllStandardOutput()) : late;
        if (late.isNull())
            m_rawOut += out;
        m_pending += out;
        const qsizetype end = m_pending.lastIndexOf(u'\n');
        if (end >= 0) {
            m_lines += m_pending.left(end).split(u'\n');
            m_pending.remove(0, end + 1);
        }
        m_scansEnded +=
            QString::fromUtf8(m_process.readAllStandardError()).count(u"Scan complete."_s);
    }

    CliLab &m_lab;
    QProcess m_process;
    QString m_rawOut;
    QString m_pending;
    QStringList m_lines;
    qsizetype m_scansEnded = 0;
};
} // namespace

class TestCliWatchLab : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void jsonEventsUntilInterrupted();
    void textLinesUntilTerminated();
    void forgottenAfterTheRetention();
    void metricsForMonitoring();
    void refusedBeforeAnythingIsSent_data();
    void refusedBeforeAnythingIsSent();

private:
    bool playSecondSegment(const QByteArray &fleet);
    void stopSecondSegment();
    void pauseLabFleet(bool paused);

    CliLab m_lab;
    QProcess m_simulator;
    int m_fleetsPlayed = 0;
};

void TestCliWatchLab::initTestCase()
{
    KELVARION_SKIP_WITHOUT_LAB();
    QVERIFY(m_lab.isValid());
    QVERIFY2(LabTest::simulatorPid(kLabFleet) > 0, "the lab wrote no process id for the fleet");
    const QString ns = LabTest::segmentNamespace(2);
    QVERIFY2(!ns.isEmpty(), "the lab names no segment 2 namespace");
    for (const QString &address : {u"198.19.9.1"_s, u"198.19.9.2"_s, u"198.19.9.3"_s}) {
        QCOMPARE(QProcess::execute(u"ip"_s, {u"-n"_s, ns, u"address"_s, u"add"_s,
                                             address + u"/16"_s, u"dev"_s, u"seg"_s}),
                 0);
    }
}

void TestCliWatchLab::cleanup()
{
    pauseLabFleet(false);
    stopSecondSegment();
}

bool TestCliWatchLab::playSecondSegment(const QByteArray &fleet)
{
    const QString name = u"second-%1"_s.arg(++m_fleetsPlayed);
    const QString file = m_lab.writeFile(name + u".json"_s, fleet);
    const QString ready = m_lab.path(name + u".ready"_s);
    m_simulator.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_simulator.start(u"ip"_s, {u"netns"_s, u"exec"_s, LabTest::segmentNamespace(2),
                                QStringLiteral(KELVARION_DEVICESIM), u"--fleet"_s, file,
                                u"--ready-file"_s, ready, u"--exit-with-parent"_s});
    QElapsedTimer clock;
    clock.start();
    while (!QFile::exists(ready)) {
        if (clock.elapsed() > kLimitMs || m_simulator.state() == QProcess::NotRunning)
            return false;
        QTest::qWait(20);
    }
    return true;
}

void TestCliWatchLab::stopSecondSegment()
{
    if (m_simulator.state() == QProcess::NotRunning)
        return;
    m_simulator.terminate();
    if (!m_simulator.waitForFinished(kLimitMs)) {
        m_simulator.kill();
        m_simulator.waitForFinished();
    }
}

void TestCliWatchLab::pauseLabFleet(bool paused)
{
    ::kill(pid_t(LabTest::simulatorPid(kLabFleet)), paused ? SIGSTOP : SIGCONT);
}

void TestCliWatchLab::jsonEventsUntilInterrupted()
{
    QVERIFY(playSecondSegment(secondSegment(u"198.19.9.2"_s, u"1.0.0"_s)));
    Watch watch(m_lab);
    watch.start({u"--watch"_s, u"1"_s, u"--json"_s});

    // The first scan: every device appears.
    QVERIFY2(watch.waitFor([&] { return watch.lines().size() >= 3; }),
             qPrintable(watch.lines().join(u'\n')));

    // Between two scans the second segment's simulator is replaced: one
    // device answers from another address with another version.
    QVERIFY(watch.waitForScanEnd());
    stopSecondSegment();
    QVERIFY(playSecondSegment(secondSegment(u"198.19.9.3"_s, u"1.1.0"_s)));
    QVERIFY2(watch.waitForLine(u"\"event\":\"changed\""_s), qPrintable(watch.lines().join(u'\n')));

    // The lab's fleet falls silent, then answers again.
    pauseLabFleet(true);
    QVERIFY2(watch.waitForLine(u"\"event\":\"disappeared\""_s),
             qPrintable(watch.lines().join(u'\n')));
    pauseLabFleet(false);
    QVERIFY2(watch.waitFor([&] { return watch.linesAbout(kLeaving).size() >= 3; }),
             qPrintable(watch.lines().join(u'\n')));

    const ProcessRun run = watch.stop(SIGINT);
    QVERIFY2(run.exitCode == 0, qPrintable(u"exit %1\n%2"_s.arg(run.exitCode).arg(run.err)));
    // Nothing cut off: every line is a whole object.
    QVERIFY(run.out.endsWith(u'\n'));

    QMap<QString, QStringList> events; // serial number -> its events in order
    QJsonObject changed;
    for (const QString &line : watch.lines()) {
        QJsonParseError error;
        const QJsonObject object = QJsonDocument::fromJson(line.toUtf8(), &error).object();
        QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(line));
        QVERIFY2(object.contains(u"event"_s) && object.contains(u"deviceType"_s), qPrintable(line));
        QVERIFY2(QDateTime::fromString(object[u"time"_s].toString(), Qt::ISODate).isValid(), qPrintable(line));
        events[object[u"serialNumber"_s].toString()] << object[u"event"_s].toString();
        if (object[u"event"_s] == u"changed"_s)
            changed = object;
    }
    QCOMPARE(events.value(kLeaving), (QStringList{u"appeared"_s, u"disappeared"_s, u"appeared"_s}));
    // Found in every scan, the same every time: never mentioned again.
    QCOMPARE(events.value(kSteady), QStringList{u"appeared"_s});
    QCOMPARE(events.value(kMoving), (QStringList{u"appeared"_s, u"changed"_s}));
    QCOMPARE(changed[u"identifyFrom"_s].toString(), u"198.19.9.3"_s);
    QCOMPARE(changed[u"version"_s].toString(), u"1.1.0"_s);
    const QJsonObject previous{{u"identifyFrom"_s, u"198.19.9.2"_s}, {u"version"_s, u"1.0.0"_s}};
    QCOMPARE(changed[u"previous"_s].toObject(), previous);
}

void TestCliWatchLab::textLinesUntilTerminated()
{
    QVERIFY(playSecondSegment(secondSegment(u"198.19.9.2"_s, u"1.0.0"_s)));
    Watch watch(m_lab);
    // With a filter only the matching device is watched; the default
    // interval is not waited for here, the test ends the run.
    watch.start({u"--watch"_s, u"0.5"_s, u"--filter"_s, u"leaving"_s});
    QVERIFY2(watch.waitForLine(kTime + u" appeared LEAVING-000801 Orvu-Dock 4\\.0\\.0 198\\.18\\.8\\.1$"_s),
             qPrintable(watch.lines().join(u'\n')));
    pauseLabFleet(true);
    QVERIFY2(
        watch.waitForLine(kTime + u" disappeared LEAVING-000801 Orvu-Dock 4\\.0\\.0 198\\.18\\.8\\.1$"_s),
        qPrintable(watch.lines().join(u'\n')));
    pauseLabFleet(false);

    const ProcessRun run = watch.stop(SIGTERM);
    QVERIFY2(run.exitCode == 0, qPrintable(u"exit %1\n%2"_s.arg(run.exitCode).arg(run.err)));
    QVERIFY(run.out.endsWith(u'\n'));
    QVERIFY2(watch.linesAbout(kSteady).isEmpty(), qPrintable(watch.lines().join(u'\n')));
    QVERIFY2(watch.linesAbout(kMoving).isEmpty(), qPrintable(watch.lines().join(u'\n')));
}

void TestCliWatchLab::forgottenAfterTheRetention()
{
    Watch watch(m_lab);
    watch.start({u"--watch"_s, u"0.5"_s, u"--forget-after"_s, u"1"_s, u"--filter"_s, u"leaving"_s,
                 u"--json"_s});
    QVERIFY2(watch.waitForLine(u"\"event\":\"appeared\""_s), qPrintable(watch.lines().join(u'\n')));
    pauseLabFleet(true);
    QVERIFY2(watch.waitForLine(u"\"event\":\"forgotten\""_s),
             qPrintable(watch.lines().join(u'\n')));
    pauseLabFleet(false);
    QVERIFY2(watch.waitFor([&] { return watch.linesAbout(kLeaving).size() >= 4; }),
             qPrintable(watch.lines().join(u'\n')));
    const ProcessRun run = watch.stop(SIGINT);
    QVERIFY2(run.exitCode == 0, qPrintable(u"exit %1\n%2"_s.arg(run.exitCode).arg(run.err)));

    QStringList events;
    QJsonObject forgotten;
    for (const QString &line : watch.linesAbout(kLeaving)) {
        const QJsonObject object = QJsonDocument::fromJson(line.toUtf8()).object();
        events << object[u"event"_s].toString();
        if (events.last() == u"forgotten"_s)
            forgotten = object;
    }
    // Back after being forgotten, it is new again.
    QCOMPARE(events.mid(0, 4), (QStringList{u"appeared"_s, u"disappeared"_s, u"forgotten"_s,
                                            u"appeared"_s}));
    // As last seen, and when, with its offset from UTC.
    QCOMPARE(forgotten[u"identifyFrom"_s].toString(), u"198.18.8.1"_s);
    const QDateTime lastSeen =
        QDateTime::fromString(forgotten[u"lastSeen"_s].toString(), Qt::ISODate);
    QVERIFY2(lastSeen.isValid() && lastSeen.timeSpec() != Qt::LocalTime,
             qPrintable(forgotten[u"lastSeen"_s].toString()));
}

// The file node_exporter's textfile collector reads: a device that leaves
// turns 0, a device's texts stay inside their labels, every write replaces
// the file whole, and promtool takes what was written.
void TestCliWatchLab::metricsForMonitoring()
{
    QVERIFY(playSecondSegment(hostileSegment()));
    const QString folder = m_lab.path(u"textfile"_s);
    QVERIFY(QDir().mkpath(folder));
    const QString file = folder + u"/kelvarion.prom"_s;
    Watch watch(m_lab);
    watch.start({u"--watch"_s, u"0.5"_s, u"--metrics"_s, file});

    const QString leavingUp = u"kelvarion_device_up{serial=\"LEAVING-000801\"}"_s;
    QByteArray written;
    QVERIFY2(watch.waitFor([&] {
                 written = readAll(file);
                 return samplesOf(written).value(leavingUp) == u"1"_s;
             }),
             written.constData());
    // A reader that opened the file keeps what it opened, whole, while the
    // watch writes the next one beside it and renames it over the name.
    QFile held(file);
    QVERIFY(held.open(QIODevice::ReadOnly));
    struct stat heldInfo = {};
    QCOMPARE(::fstat(held.handle(), &heldInfo), 0);
    const QByteArray heldBytes = held.readAll();
    QVERIFY(heldBytes.endsWith('\n'));

    pauseLabFleet(true);
    QVERIFY2(watch.waitFor([&] {
                 written = readAll(file);
                 return samplesOf(written).value(leavingUp) == u"0"_s;
             }),
             written.constData());
    pauseLabFleet(false);
    QVERIFY(inodeOf(file) != 0);
    QVERIFY2(inodeOf(file) != heldInfo.st_ino, "the file was written in place, not replaced");
    QVERIFY(held.seek(0));
    QCOMPARE(held.readAll(), heldBytes);

    const ProcessRun run = watch.stop(SIGTERM);
    QVERIFY2(run.exitCode == 0, qPrintable(u"exit %1\n%2"_s.arg(run.exitCode).arg(run.err)));
    // No temporary file left beside it for the collector to trip over.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{u"kelvarion.prom"_s});

    const QMap<QString, QString> samples = samplesOf(written);
    // Gone since the pause, still with the time it was last seen.
    const QString leavingSeen =
        u"kelvarion_device_last_seen_timestamp_seconds{serial=\"LEAVING-000801\"}"_s;
    QVERIFY2(samples.contains(leavingSeen), written.constData());
    QVERIFY2(samples.value(leavingSeen).toDouble()
                 < samples.value(u"kelvarion_scan_timestamp_seconds"_s).toDouble(),
             written.constData());
    QCOMPARE(samples.value(u"kelvarion_device_up{serial=\"%1\"}"_s.arg(kHostile)), u"1"_s);
    QCOMPARE(samples.value(u"kelvarion_devices"_s), u"1"_s);
    // The hostile texts escaped, on one line: backslash, quote and line feed.
    const QString info =
        u"kelvarion_device_info{serial=\"%1\","
        "type=\"Orvu \\\"Hub\\\" C:\\\\\\nkelvarion_device_up{serial=\\\"LEAVING-000801\\\"} 1\","
        "version=\"2.0\\\\\\\" \\n# EOF\",ip=\"198.19.9.1\"}"_s.arg(kHostile);
    QVERIFY2(samples.value(info) == u"1"_s, written.constData());
    QCOMPARE(QString::fromUtf8(written)
                 .split(u'\n')
                 .filter(QRegularExpression(u"^kelvarion_device_up\\{"_s))
                 .size(),
             2);

    const QString promtool = QStandardPaths::findExecutable(u"promtool"_s);
    if (promtool.isEmpty())
        QSKIP("promtool is not installed (Debian package prometheus; scripts/setup installs it)");
    QProcess check;
    check.setStandardInputFile(file);
    check.start(promtool, {u"check"_s, u"metrics"_s});
    const ProcessRun checked = finishRun(check, kLimitMs);
    QVERIFY2(checked.exitCode == 0, qPrintable(checked.out + checked.err + QString::fromUtf8(written)));
}

void TestCliWatchLab::refusedBeforeAnythingIsSent_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("expected"); // on standard error

    const QString seconds = u"SECONDS must be a number above 0"_s;
    QTest::newRow("zero") << QStringList{u"--watch"_s, u"0"_s} << seconds;
    QTest::newRow("negative") << QStringList{u"--watch"_s, u"-5"_s} << seconds;
    QTest::newRow("not a number") << QStringList{u"--watch"_s, u"soon"_s} << seconds;
    QTest::newRow("not a number either") << QStringList{u"--watch=nan"_s} << seconds;
    QTest::newRow("more than a day") << QStringList{u"--watch"_s, u"86401"_s} << seconds;
    QTest::newRow("trailing text") << QStringList{u"--watch=5s"_s} << seconds;
    QTest::newRow("CSV has no events") << QStringList{u"--watch"_s, u"--csv"_s} << u"--csv"_s;
    const QString retention = u"DURATION must be a whole number of seconds"_s;
    QTest::newRow("retention zero")
        << QStringList{u"--watch"_s, u"--forget-after"_s, u"0"_s} << retention;
    QTest::newRow("retention over a year")
        << QStringList{u"--watch"_s, u"--forget-after"_s, u"366d"_s} << retention;
    QTest::newRow("retention in weeks")
        << QStringList{u"--watch"_s, u"--forget-after"_s, u"2w"_s} << retention;
    QTest::newRow("retention without a watch")
        << QStringList{u"--forget-after"_s, u"1h"_s} << u"--watch"_s;
    QTest::newRow("metrics without a watch")
        << QStringList{u"--metrics"_s, u"/tmp/kelvarion.prom"_s} << u"--watch"_s;
    QTest::newRow("metrics the collector would not read")
        << QStringList{u"--watch"_s, u"--metrics"_s, u"/tmp/kelvarion.txt"_s} << u".prom"_s;
    QTest::newRow("metrics in a folder that is not there")
        << QStringList{u"--watch"_s, u"--metrics"_s, u"/nonexistent/kelvarion.prom"_s}
        << u"the metrics could not be written to /nonexistent/kelvarion.prom"_s;
}

void TestCliWatchLab::refusedBeforeAnythingIsSent()
{
    QFETCH(QStringList, args);
    QFETCH(QString, expected);
    const qsizetype before = CliLab::received(kLabFleet, kLeaving).size();
    const ProcessRun run = m_lab.run(QStringList{u"scan"_s} + args);
    QVERIFY2(run.exitCode == 2,
             qPrintable(u"exit %1\n%2\n%3"_s.arg(run.exitCode).arg(run.out, run.err)));
    QVERIFY2(run.err.contains(expected), qPrintable(run.err));
    QVERIFY(run.out.isEmpty());
    QCOMPARE(CliLab::received(kLabFleet, kLeaving).size(), before);
}

KELVARION_LAB_TEST_MAIN(TestCliWatchLab)
#include "tst_cli_watch_lab.moc"
