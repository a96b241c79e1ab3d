// The change log without a device: lines written at once by many writers
// stay whole across rotations, a line still being written is not read, and
// the entries name old and new values but never a secret's.
#include "changelog.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>
#include <vector>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

using namespace Qt::StringLiterals;

namespace {
// Wine writes a handle's appends at the size it finds first, so two
// writers there can overwrite each other's lines, which Windows itself
// never does with FILE_APPEND_DATA.
bool underWine()
{
#ifdef Q_OS_WIN
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
#else
    return false;
#endif
}
} // namespace

class TestChangeLog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void concurrentWritersNeverInterleave();
    void rotationKeepsThePreviousFile();
    void unfinishedLineIsNotRead();
    void entriesNameOldAndNewValues();
    void secretValuesNeverWritten();
};

// Each writer with its own file object, as two processes have: only the
// system's append keeps their lines apart.
void TestChangeLog::concurrentWritersNeverInterleave()
{
    if (underWine())
        QSKIP("Wine does not append atomically");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    constexpr int kWriters = 4;
    constexpr int kLines = 400;
    // Small enough that the files rotate many times meanwhile.
    constexpr qint64 kRotateAt = 32 * 1024;
    std::vector<std::unique_ptr<QThread>> threads;
    QAtomicInt failures;
    for (int w = 0; w < kWriters; ++w) {
        threads.emplace_back(QThread::create([&dir, w, &failures] {
            const ChangeLogFile file(dir.path(), kRotateAt);
            for (int i = 0; i < kLines; ++i) {
                const QByteArray line = "{\"writer\":" + QByteArray::number(w) + ",\"line\":"
                                        + QByteArray::number(i) + ",\"pad\":\""
                                        + QByteArray(200 + (i % 50), char('a' + w)) + "\"}";
                if (!file.append(line))
                    failures.fetchAndAddRelaxed(1);
            }
        }));
        threads.back()->start();
    }
    for (auto &thread : threads)
        QVERIFY(thread->wait(60000));
    QCOMPARE(failures.loadRelaxed(), 0);

    const ChangeLogFile file(dir.path(), kRotateAt);
    const QList<QByteArray> lines = file.lines();
    QVERIFY(!lines.isEmpty());
    QVERIFY(QFile::exists(file.previousPath()));
    QList<int> lastOf(kWriters, -1);
    for (const QByteArray &line : lines) {
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        QVERIFY2(o.contains(u"pad"_s), line.constData());
        const int w = o.value(u"writer"_s).toInt();
        const QByteArray pad = o.value(u"pad"_s).toString().toLatin1();
        QCOMPARE(pad, QByteArray(pad.size(), char('a' + w)));
        // Each writer's own lines keep their order.
        QVERIFY(o.value(u"line"_s).toInt() > lastOf[w]);
        lastOf[w] = o.value(u"line"_s).toInt();
    }
}

void TestChangeLog::rotationKeepsThePreviousFile()
{
    QTemporaryDir dir;
    const ChangeLogFile file(dir.path(), 100);
    for (int i = 0; i < 6; ++i)
        QVERIFY(file.append("{\"n\":" + QByteArray::number(i) + ",\"text\":\"0123456789012345678901234567890123456789\"}"));
    // Two lines fill a file past its limit; the third goes to a new one.
    QFile previous(file.previousPath());
    QVERIFY(previous.open(QIODevice::ReadOnly));
    QCOMPARE(previous.readAll().count('\n'), 2);
    const QList<QByteArray> lines = file.lines();
    QCOMPARE(lines.size(), 4);
    QVERIFY(lines.first().startsWith("{\"n\":2"));
    QVERIFY(lines.last().startsWith("{\"n\":5"));
}

void TestChangeLog::unfinishedLineIsNotRead()
{
    QTemporaryDir dir;
    const ChangeLogFile file(dir.path());
    QVERIFY(file.append("{\"n\":1}"));
    QFile raw(file.path());
    QVERIFY(raw.open(QIODevice::Append));
    raw.write("{\"n\":2,\"cut");
    raw.close();
    QCOMPARE(file.lines(), QList<QByteArray>{"{\"n\":1}"});
}

namespace {
UdpDevice hub()
{
    UdpDevice device;
    device.deviceType = u"Orvu-Hub3"_s;
    device.serialNumber = u"HUB3-000101"_s;
    NetworkConfiguration c;
    c.ipAddress = *Ipv4Address::fromString(u"198.18.0.11"_s);
    c.subnetMask = *Ipv4Address::fromString(u"255.255.0.0"_s);
    c.dnsName = u"hub"_s;
    device.configuration = c;
    device.parameters.insert({u"Location"_s, 1, DataType::string, u"Hall"_s, 8, false});
    device.parameters.insert({u"Channel"_s, 2, DataType::uInt8, 4u, -1, false});
    device.parameters.insert({u"WLAN"_s, 6, DataType::stringenc, QString(32, u'?'), 12, false});
    return device;
}
} // namespace

void TestChangeLog::entriesNameOldAndNewValues()
{
    QTemporaryDir dir;
    ChangeLog log(dir.path());
    log.setProgram(u"kelvarion"_s);
    UdpDevice device = hub();
    log.configurationRead(device);
    log.valuesRead(device);

    NetworkConfiguration sent = *device.configuration;
    sent.dnsName = u"hub-hall"_s;
    log.networkWritten(device, sent, true);
    ParameterMap values = device.parameters;
    values.find(2)->data = u"9"_s; // as a form's field leaves it
    values.find(6)->data = QString();
    log.parametersWritten(device, values, false);
    log.restarted(device, true, true);
    // Forgotten with the factory settings: the next write has no old values.
    log.networkWritten(device, sent, true);

    const QList<ChangeEntry> entries = log.entries();
    QCOMPARE(entries.size(), 4);
    QCOMPARE(entries[0].program, u"kelvarion"_s);
    QCOMPARE(entries[0].changes.size(), 1);
    QCOMPARE(entries[0].changes[0].setting, u"dnsName"_s);
    QCOMPARE(entries[0].changes[0].oldValue, QJsonValue(u"hub"_s));
    QCOMPARE(entries[0].changes[0].newValue, QJsonValue(u"hub-hall"_s));
    QCOMPARE(entries[1].outcome, ChangeOutcome::failed);
    QCOMPARE(entries[1].changes.size(), 1); // the unchanged Location is left out
    QCOMPARE(entries[1].changes[0].parameter, std::optional<int>(2));
    QCOMPARE(entries[1].changes[0].oldValue, QJsonValue(4));
    QCOMPARE(entries[1].changes[0].newValue, QJsonValue(9));
    QCOMPARE(entries[2].operation, ChangeOperation::factoryReset);
    QCOMPARE(entries[3].changes.size(), 9);
    QVERIFY(entries[3].changes[0].oldValue.isUndefined());
}

void TestChangeLog::secretValuesNeverWritten()
{
    QTemporaryDir dir;
    ChangeLog log(dir.path());
    UdpDevice device = hub();
    log.valuesRead(device);
    ParameterMap values = device.parameters;
    values.find(6)->data = u"wlan-secret-1"_s;
    log.parametersWritten(device, values, true);
    RestorePlan plan;
    plan.parameterChanges << ParameterChange{6, u"WLAN"_s, DataType::stringenc, QVariant(),
                                             u"wlan-secret-2"_s, true};
    log.restored(device, plan, RestoreOutcome::restored);

    QFile file(log.file().path());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    QVERIFY(!written.contains("wlan-secret"));
    QVERIFY(!written.contains("????"));
    const QList<ChangeEntry> entries = log.entries();
    QCOMPARE(entries.size(), 2);
    for (const ChangeEntry &entry : entries) {
        QCOMPARE(entry.changes.size(), 1);
        QVERIFY(entry.changes[0].secret);
        QVERIFY(entry.changes[0].newValue.isUndefined());
    }
}

QTEST_GUILESS_MAIN(TestChangeLog)
#include "tst_changelog.moc"
