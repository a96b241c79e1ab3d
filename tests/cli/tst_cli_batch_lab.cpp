// kelvarion-cli over many devices: firmware, restart and factory reset by
// list and by type, each device's outcome on its own line, and an upload
// stopped by a signal, which leaves its device in the bootloader and says
// how to go on.
#include "clilab.h"

#include <QJsonArray>
#include <QTest>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {
// One trace, cli-batch.trace, serves all the tests here; their devices are told apart by serial
// number.
const QString kFleet = u"cli-batch"_s;
// The demo firmware: three blocks.
const QByteArray kFirmware = "0008000102030405060700060A0B0C0D0E0F0004C0FFEE42";
// Version 2.3.4, one block.
const QByteArray kVersionedFirmware =
    R"({"format": 1, "manufacturercode": "0x0010", "version.major": 2, "version.minor": 3,
        "version.patch": 4, "startpage": "0x0020", "size": "0x0010", "mac": "A1B2C3",
        "firmware": [{"data": "0102030405060708", "mac": "AABB"}]})";
} // namespace

// The tests use devices of their own, because an update, a stopped upload or a reset leaves its
// mark on a device. A run by type reaches the whole fleet, so the expected totals of three relays
// and two sensors change when the fleet gains a device of either type.
class TestCliBatchLab : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void firmwareByTypeGoesOnPastAFailure();
    void firmwareListInJsonSkipsTheVersion();
    void signalStopsAnUpload_data();
    void signalStopsAnUpload();
    void restartsAndResets_data();
    void restartsAndResets();

private:
    CliLab m_lab;
};

void TestCliBatchLab::initTestCase()
{
    KELVARION_SKIP_WITHOUT_LAB();
    QVERIFY(m_lab.isValid());
}

void TestCliBatchLab::firmwareByTypeGoesOnPastAFailure()
{
    const QString file = m_lab.writeFile(u"relay.orvu"_s, kFirmware);
    // Two uploads run at a time, so the checks look for each device's line by itself and not for
    // an order of lines. One failure among three is enough for exit code 1.
    const ProcessRun run =
        m_lab.run({u"firmware"_s, u"--type"_s, u"orvu-relay"_s, file, u"--parallel"_s, u"2"_s});
    QVERIFY2(run.exitCode == 1, qPrintable(u"exit %1\n%2%3"_s.arg(run.exitCode).arg(run.out, run.err)));
    QVERIFY2(run.out.contains(u"BATCH-000901: updated"_s), qPrintable(run.out));
    QVERIFY(run.out.contains(u"BATCH-000902: updated"_s));
    QVERIFY(run.out.contains(u"BATCH-000903: failed: "_s));
    QVERIFY(run.out.contains(u"3 devices: 2 updated, 0 skipped, 1 failed"_s));
    // Only the failed one is named for the retry.
    QVERIFY2(run.err.contains(u"to try again: kelvarion-cli firmware BATCH-000903 "_s + file),
             qPrintable(run.err));
    QVERIFY(run.err.contains(u"BATCH-000903 now waits in its bootloader"_s));
    // kFirmware has three blocks, so exactly three requests mean that no block was left out or
    // sent twice.
    for (const QString &serial : {u"BATCH-000901"_s, u"BATCH-000902"_s})
        QCOMPARE(CliLab::countOpcode(CliLab::received(kFleet, serial), u"writeUpdate"_s), 3);
}

void TestCliBatchLab::firmwareListInJsonSkipsTheVersion()
{
    const QString file = m_lab.writeFile(u"dock.efw"_s, kVersionedFirmware);
    // The list mixes three cases: a device whose update is skipped, one typed in lower case that
    // is reported in upper case, and a serial number that fails without stopping the others.
    const ProcessRun run = m_lab.run(
        {u"firmware"_s, u"SKIP-000931,skip-000932,NONE-000999"_s, file, u"--json"_s});
    QVERIFY2(run.exitCode == 1, qPrintable(u"exit %1\n%2%3"_s.arg(run.exitCode).arg(run.out, run.err)));
    const QJsonArray outcomes = QJsonDocument::fromJson(run.out.toUtf8()).array();
    // Keyed by serial number, so the test does not depend on the order of the outcomes.
    QMap<QString, QString> bySerial;
    for (const QJsonValue &value : outcomes)
        bySerial.insert(value[u"serialNumber"_s].toString(), value[u"outcome"_s].toString());
    QCOMPARE(bySerial.value(u"SKIP-000931"_s), u"skipped"_s);
    QCOMPARE(bySerial.value(u"SKIP-000932"_s), u"updated"_s);
    QCOMPARE(bySerial.value(u"NONE-000999"_s), u"failed"_s);
    // A skipped device must not be sent into its bootloader first, as that would interrupt it for
    // nothing.
    QCOMPARE(CliLab::countOpcode(CliLab::received(kFleet, u"SKIP-000931"_s), u"enterBootloader"_s),
             0);
}

void TestCliBatchLab::signalStopsAnUpload_data()
{
    QTest::addColumn<QString>("serial");
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<int>("exitCode");

    // The exit code is 128 plus the signal number: SIGINT is 2 and gives 130, SIGTERM is 15 and
    // gives 143. Each row needs its own device, since the upload leaves it in the bootloader.
    QTest::newRow("Ctrl+C") << u"STOP-000911"_s << SIGINT << 130;
    QTest::newRow("SIGTERM") << u"STOP-000912"_s << SIGTERM << 143;
}

void TestCliBatchLab::signalStopsAnUpload()
{
    QFETCH(QString, serial);
    QFETCH(int, signalNumber);
    QFETCH(int, exitCode);
    const QString file = m_lab.writeFile(u"slow.orvu"_s, kFirmware);
    QProcess process;
    m_lab.start(process, {u"firmware"_s, serial, file});
    // Each block takes the device a while to answer: the signal comes while
    // the first one is on its way.
    process.setReadChannel(QProcess::StandardError);
    QString err;
    // waitForReadyRead() watches the current read channel, here standard error. The text is
    // gathered in err because "block 1/3" may arrive in pieces. The loop also ends when the tool
    // exits or stays silent for 30 seconds, and the check below then fails with what was read.
    while (!err.contains(u"block 1/3"_s) && process.state() != QProcess::NotRunning
           && process.waitForReadyRead(30000))
        err += QString::fromUtf8(process.readAllStandardError());
    QVERIFY2(err.contains(u"block 1/3"_s), qPrintable(err));
    QCOMPARE(::kill(pid_t(process.processId()), signalNumber), 0);
    const ProcessRun run = m_lab.finish(process);
    // The loop has already taken the first part of standard error out of the process, so run.err
    // holds only the rest; the messages are looked for in both together.
    err += run.err;
    QVERIFY2(run.exitCode == exitCode, qPrintable(u"exit %1\n%2%3"_s.arg(run.exitCode).arg(run.out, err)));
    QVERIFY2(err.contains(serial + u" now waits in its bootloader"_s), qPrintable(err));
    QVERIFY(err.contains(u"to try again: kelvarion-cli firmware "_s + serial + u' ' + file));
    // The block in flight got its answer; none followed it.
    const qsizetype blocks =
        CliLab::countOpcode(CliLab::received(kFleet, serial), u"writeUpdate"_s);
    // One or two of the three blocks may have gone out; three would mean that the signal did not
    // stop the upload.
    QVERIFY2(blocks >= 1 && blocks < 3, qPrintable(QString::number(blocks)));

    // Asked for its settings now, the device is named as waiting in its
    // bootloader, not as one whose configuration is unreadable.
    const ProcessRun info = m_lab.run({u"info"_s, serial});
    QCOMPARE(info.exitCode, 1);
    QVERIFY2(info.err.contains(u"waits in its bootloader"_s), qPrintable(info.err));
    QVERIFY(!info.err.contains(u"could not be read"_s));
}

void TestCliBatchLab::restartsAndResets_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("expected"); // on standard output, or error for a refusal
    QTest::addColumn<QString>("opcode");
    QTest::addColumn<int>("sent"); // requests of that opcode each device got

    const QString both = u"RST-000921,RST-000922"_s;
    QTest::newRow("factory reset of several without a terminal")
        << QStringList{u"factory-reset"_s, both} << 2
        << u"a factory reset of 2 devices erases their settings"_s << u"factoryReset"_s << 0;
    QTest::newRow("factory reset by type, confirmed")
        << QStringList{u"factory-reset"_s, u"--type"_s, u"Orvu-Sensor"_s, u"--yes"_s} << 0
        << u"2 devices: 2 reset, 0 failed"_s << u"factoryReset"_s << 1;
    // The two spellings differ only in case and count as the same device, so the run is refused
    // before either is restarted.
    QTest::newRow("a serial twice") << QStringList{u"restart"_s, u"RST-000921,rst-000921"_s} << 2
                                    << u"named twice"_s << u"reboot"_s << 0;
    QTest::newRow("an empty serial") << QStringList{u"restart"_s, u"RST-000921,"_s} << 2
                                     << u"an empty serial number"_s << u"reboot"_s << 0;
    QTest::newRow("serials and a type")
        << QStringList{u"restart"_s, both, u"--type"_s, u"Orvu-Sensor"_s} << 2
        << u"not both"_s << u"reboot"_s << 0;
    QTest::newRow("a type nobody has") << QStringList{u"restart"_s, u"--type"_s, u"Orvu-None"_s}
                                       << 3 << u"no device of type Orvu-None"_s << u"reboot"_s << 0;
    // Last: the devices are silent while they restart.
    QTest::newRow("restart a list") << QStringList{u"restart"_s, both} << 0
                                    << u"2 devices: 2 restarted, 0 failed"_s << u"reboot"_s << 1;
}

void TestCliBatchLab::restartsAndResets()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, expected);
    QFETCH(QString, opcode);
    QFETCH(int, sent);
    const QStringList serials{u"RST-000921"_s, u"RST-000922"_s};
    // The rows share these two devices and one growing trace: after the confirmed reset, each
    // already has a factoryReset line. Only the difference made by this run is compared with sent.
    QList<qsizetype> before;
    for (const QString &serial : serials)
        before << CliLab::countOpcode(CliLab::received(kFleet, serial), opcode);
    const ProcessRun run = m_lab.run(args);
    QVERIFY2(run.exitCode == exitCode, qPrintable(u"exit %1\n%2%3"_s.arg(run.exitCode).arg(run.out, run.err)));
    QVERIFY2((exitCode == 0 ? run.out : run.err).contains(expected), qPrintable(run.out + run.err));
    // Both devices are checked one by one, so a refusal that came after the first had been sent
    // its request would be noticed.
    for (qsizetype i = 0; i < serials.size(); ++i)
        QCOMPARE(CliLab::countOpcode(CliLab::received(kFleet, serials[i]), opcode) - before[i],
                 qsizetype(sent));
}

KELVARION_LAB_TEST_MAIN(TestCliBatchLab)
#include "tst_cli_batch_lab.moc"
