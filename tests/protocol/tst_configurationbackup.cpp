// The backup document without a device: what is written reads back the same,
// an encrypted value never enters it, and file names a device chose for
// itself stay inside the folder.
#include "configurationbackup.h"
#include "udpdevice.h"

#include <QTemporaryDir>
#include <QTimeZone>
#include <QTest>

using namespace Qt::StringLiterals;

class TestConfigurationBackup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsBackWhatWasWritten();
    void fileNames_data();
    void fileNames();
    void oversizedFileNotReadOn();
};

void TestConfigurationBackup::readsBackWhatWasWritten()
{
    UdpDevice device;
    device.deviceType = u"Orvu-Hub3"_s;
    device.serialNumber = u"HUB3-000101"_s;
    device.version = u"3.1.4"_s;
    NetworkConfiguration c;
    c.ipAddress = *Ipv4Address::fromString(u"198.18.0.11"_s);
    c.subnetMask = *Ipv4Address::fromString(u"255.255.0.0"_s);
    c.dhcp = true;
    c.networkEncryption = true;
    c.extraByte = 7;
    // The quotation marks need escaping in the document and the umlaut needs more than ASCII, so a
    // writer that skips either step fails the comparison below.
    c.dnsName = u"Zähler \"3\""_s;
    device.configuration = c;
    device.parameters.insert({u"Location"_s, 1, DataType::string, u"Hall €"_s, 12, false});
    // The value goes in as text and is expected back as a 32-bit unsigned number. 4294967295 is
    // too large for a signed int, so a detour through int would show.
    device.parameters.insert({u"Count"_s, 2, DataType::uInt32, u"4294967295"_s, -1, false});
    device.parameters.insert({u"On"_s, 3, DataType::Bool, true, -1, false});
    // What a form holds after the user typed a new secret: still not kept.
    device.parameters.insert({u"WLAN"_s, -4, DataType::stringenc, u"typed-secret"_s, 12, false});

    const ConfigurationBackup backup =
        backupOf(device, u"1.2.3"_s, QDateTime(QDate(2026, 12, 18), QTime(7, 30), QTimeZone(3600)));
    const QByteArray document = backupDocument(backup);
    QVERIFY(!document.contains("typed-secret"));
    const ConfigurationBackup read = readBackupDocument(document);
    QCOMPARE(read, backup);
    // The indices follow the order of the insert calls above: 1 is "Count" and 3 is "WLAN",
    // although the latter has the id -4.
    QCOMPARE(read.parameters[1].value, QVariant(quint32(4294967295u)));
    QVERIFY(read.parameters[3].secret);
    QVERIFY(!read.parameters[3].value.isValid());
    // QDateTime compares points in time, so 07:30 at +01:00 equals 06:30 UTC and the comparison of
    // the whole backup would not notice a lost offset.
    QCOMPARE(read.time.offsetFromUtc(), 3600);
}

void TestConfigurationBackup::fileNames_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << u"Orvu-Hub3"_s << u"HUB3-000101"_s << u"Orvu-Hub3-HUB3-000101.json"_s;
    // The first dot and each slash turn into an underscore, so "../.." becomes "_._..". The result
    // has no separator left and cannot climb out of the folder.
    QTest::newRow("a path") << u"../.."_s << u"x/y"_s << u"_._..-x_y.json"_s;
    // One underscore replaces one character, without merging neighbours: the run of >, | and the
    // quotation mark gives three.
    QTest::newRow("Windows' reserved") << u"a:b*c"_s << u"<d>|\"e\"?"_s << u"a_b_c-_d___e__.json"_s;
    QTest::newRow("control characters") << u"T\x1b[31m"_s << u"S\n1"_s << u"T_[31m-S_1.json"_s;
}

void TestConfigurationBackup::fileNames()
{
    QFETCH(QString, type);
    QFETCH(QString, serial);
    QFETCH(QString, expected);
    QCOMPARE(backupFileName(type, serial), expected);
}

void TestConfigurationBackup::oversizedFileNotReadOn()
{
    QTemporaryDir dir;
    QFile file(dir.filePath(u"big.json"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Resizing sets the length without writing any content. Ten bytes above the limit are enough
    // to trigger the refusal.
    QVERIFY(file.resize(kMaxBackupFileBytes + 10));
    file.close();
    // QVERIFY_THROWS_EXCEPTION would check the type alone; catching the error here also gives
    // access to its message.
    try {
        loadBackupFile(file.fileName());
        QFAIL("an oversized file was read");
    } catch (const BackupFileError &e) {
        QVERIFY2(QString::fromUtf8(e.what()).contains(u"larger than"_s), e.what());
    }
}

QTEST_GUILESS_MAIN(TestConfigurationBackup)
#include "tst_configurationbackup.moc"
