// kelvarion-cli backup, restore and history end to end: a device given back
// its configuration after a factory reset, field by field; refusals that
// send nothing; the change log a mixed session leaves, without any key.
#include "clilab.h"
#include "keyleaks.h"

#include <QCryptographicHash>
#include <QDir>
#include <QJsonArray>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Also picks the trace that is read back: CliLab::received() opens the lab file backup.trace.
const QString kFleet = u"backup"_s;
const QString kKeyText = u"bak secret"_s;
// The new value for parameter 6. Its 10 characters stay within the maxLength of 12 that
// validBackup() gives that parameter.
const QString kSecretValue = u"wlan-new-9"_s;

// Counts the configuration writes traced for one device, network and parameters together, plain or
// inside an envelope. The trace keeps growing from test to test, so callers take the count before
// a command and compare it with the count afterwards.
qsizetype writes(const QString &serial)
{
    const auto lines = CliLab::received(kFleet, serial);
    return CliLab::countOpcode(lines, u"setConfig"_s)
           + CliLab::countOpcode(lines, u"setDeviceSpecificConfig"_s);
}

// A file that cannot be read or holds no JSON object gives an empty object, so the failure shows
// up in the caller's first comparison of a member.
QJsonObject document(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// A backup of BAK-000802 as a later run might find it; the refusals each
// damage one member.
QByteArray validBackup()
{
    // The tests edit this text by exact search, so its spacing and member order matter: a search
    // that no longer matches changes nothing and leaves the backup valid. Parameters are named by
    // position in refusals, so id 6 is parameters[2].
    return R"({
  "formatVersion": 1, "toolVersion": "1.0.0", "time": "2026-12-18T07:00:00Z",
  "deviceType": "Orvu-Hub3", "serialNumber": "BAK-000802", "firmwareVersion": "2.0.0",
  "network": {"ipAddress": "198.18.8.2", "subnetMask": "255.255.0.0",
              "defaultGateway": "0.0.0.0", "preferredDNS": "0.0.0.0", "alternativeDNS": "0.0.0.0",
              "dhcp": false, "autoIp": false, "networkEncryption": false,
              "defaultKeyActive": false, "extraByte": 0, "dnsName": "bak-802-new"},
  "parameters": [
    {"id": 1, "name": "Location", "dataType": "string", "maxLength": 8, "value": "Dock"},
    {"id": 2, "name": "Channel", "dataType": "uInt8", "maxLength": -1, "value": 12},
    {"id": 6, "name": "WLAN password", "dataType": "stringenc", "maxLength": 12, "secret": true}
  ]
})";
}
} // namespace

// Qt Test runs the slots in the order they are declared, and the devices keep what one test wrote
// when the next begins. changeLogOfAMixedSession() expects to find BAK-000802 with the DNS name
// bak-802 and channel 11, so no test before it may write to that device.
class TestCliBackupLab : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void restoreAfterFactoryReset();
    void refusedFiles_data();
    void refusedFiles();
    void otherTypeRefused();
    void missingParametersSkipped();
    void backupAllGoesOnAfterAFailure();
    void changeLogOfAMixedSession();

private:
    ProcessRun run(const QStringList &args) { return m_lab.run(args); }

    CliLab m_lab;
    // Path of the key file, not the key itself; it is what --key-file takes.
    QString m_key;
    // Path of the file with the value for parameter 6, given to the tool as "6=path".
    QString m_secretFile;
};

void TestCliBackupLab::initTestCase()
{
    KELVARION_SKIP_WITHOUT_LAB();
    QVERIFY(m_lab.isValid());
    // The newline ends the line in the file and is not part of the key: the searches for leaked
    // keys hash kKeyText without it.
    m_key = m_lab.writeFile(u"bak.key"_s, kKeyText.toUtf8() + '\n');
    m_secretFile = m_lab.writeFile(u"wlan.txt"_s, kSecretValue.toUtf8() + '\n');
}

// Changed, kept, reset to the factory's settings, given back: every field
// reads as it was kept, and a second restore finds nothing to do.
void TestCliBackupLab::restoreAfterFactoryReset()
{
    const QString serial = u"BAK-000801"_s;
    const QStringList key{u"--key-file"_s, m_key};
    ProcessRun r = run(QStringList{u"network"_s, serial, u"--dns-name"_s, u"bak-kept"_s, u"--dns1"_s,
                                   u"198.18.8.53"_s} + key);
    QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
    r = run(QStringList{u"params"_s, serial, u"--set"_s, u"1=Dock"_s, u"--set"_s, u"2=9"_s, u"--set"_s,
                        u"3=off"_s, u"--set"_s, u"4=65535"_s} + key);
    QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));

    const QString kept = m_lab.path(u"kept.json"_s);
    r = run(QStringList{u"backup"_s, serial, u"-o"_s, kept} + key);
    QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
    const QJsonObject backup = document(kept);
    QCOMPARE(backup.value(u"formatVersion"_s).toInt(), 1);
    QCOMPARE(backup.value(u"deviceType"_s).toString(), u"Orvu-Hub3"_s);
    QCOMPARE(backup.value(u"serialNumber"_s).toString(), serial);
    QCOMPARE(backup.value(u"firmwareVersion"_s).toString(), u"2.0.0"_s);
    QVERIFY(!backup.value(u"toolVersion"_s).toString().isEmpty());
    QVERIFY(QDateTime::fromString(backup.value(u"time"_s).toString(), Qt::ISODate).isValid());
    const QJsonObject network = backup.value(u"network"_s).toObject();
    QCOMPARE(network.value(u"dnsName"_s).toString(), u"bak-kept"_s);
    QCOMPARE(network.value(u"preferredDNS"_s).toString(), u"198.18.8.53"_s);
    // The same eleven members as in validBackup(). The count catches a member added to or dropped
    // from the format, which the two lookups above would miss.
    QCOMPARE(network.size(), 11);
    const QJsonArray parameters = backup.value(u"parameters"_s).toArray();
    // The ids are 1, 2, 3, 4 and 6, so from here on index 4 means parameter 6, the encrypted one.
    QCOMPARE(parameters.size(), 5);
    QCOMPARE(parameters[0].toObject().value(u"value"_s).toString(), u"Dock"_s);
    QCOMPARE(parameters[0].toObject().value(u"maxLength"_s).toInt(), 8);
    // Compared as a JSON value because toBool() would also give false for a member that is missing
    // or of another type.
    QCOMPARE(parameters[2].toObject().value(u"value"_s), QJsonValue(false));
    QCOMPARE(parameters[3].toObject().value(u"value"_s).toInt(), 65535);
    const QJsonObject secret = parameters[4].toObject();
    QCOMPARE(secret.value(u"secret"_s), QJsonValue(true));
    // An encrypted parameter is kept as a mark without its value, which is why a restore has to be
    // given the value through --secret-file.
    QVERIFY(!secret.contains(u"value"_s));
    // The key is looked for in two forms, its text and the 16 bytes of its MD5 digest. The secret
    // searched for is wlan-801 and not kSecretValue, because kSecretValue is first handed to the
    // tool by the restore below.
    const QByteArray key128 = QCryptographicHash::hash(kKeyText.toUtf8(), QCryptographicHash::Md5);
    QCOMPARE(KeyLeaks::findInFile(kept, {{u"device key"_s, key128, kKeyText.toUtf8()},
                                         {u"secret value"_s, {}, QByteArray("wlan-801")}}),
             QStringList());

    r = run(QStringList{u"factory-reset"_s, serial, u"--yes"_s} + key);
    QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));

    // A dry run lists every difference and sends no write.
    const qsizetype before = writes(serial);
    r = run(QStringList{u"restore"_s, serial, kept, u"--dry-run"_s} + key);
    QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
    // On the left stands what the device holds after the reset, on the right what the backup
    // holds. Parameter 6 has neither, since the backup has no value for it and this run names no
    // secret file.
    for (const QString &line : {u"dnsName: \"bak-801\" -> \"bak-kept\""_s,
                                u"preferredDNS: 0.0.0.0 -> 198.18.8.53"_s, u"1 (Location): \"Hall\" -> \"Dock\""_s,
                                u"2 (Channel): 4 -> 9"_s, u"3 (Beacon): on -> off"_s, u"4 (Interval): 300 -> 65535"_s,
                                u"6 (WLAN password): encrypted, and no value given"_s, u"dry run: nothing was sent"_s})
        QVERIFY2(r.out.contains(line), qPrintable(line + u"\n"_s + r.out));
    QCOMPARE(writes(serial), before);

    // Only this run supplies parameter 6. The output is then searched for the value, which must
    // not be echoed among the changes.
    r = run(QStringList{u"restore"_s, serial, kept, u"--secret-file"_s, u"6="_s + m_secretFile} + key);
    QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
    QVERIFY2(r.out.contains(u"configuration restored"_s), qPrintable(r.out));
    QVERIFY2(!r.out.contains(kSecretValue), qPrintable(r.out));
    QVERIFY(writes(serial) > before);
    // Taken after the restore, so it includes that run's writes; the second restore at the end
    // must leave it as it is.
    const qsizetype restored = writes(serial);

    const QString again = m_lab.path(u"again.json"_s);
    r = run(QStringList{u"backup"_s, serial, u"-o"_s, again} + key);
    QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
    const QJsonObject given = document(again);
    // Whole objects are compared, so a difference in a single network member or parameter fails
    // the test. Parameter 6 is compared by its mark alone, as neither backup holds its value.
    QCOMPARE(given.value(u"network"_s).toObject(), network);
    QCOMPARE(given.value(u"parameters"_s).toArray(), parameters);

    // Run without --secret-file, so there is no value for parameter 6 to write, and all the other
    // fields already match the backup.
    r = run(QStringList{u"restore"_s, serial, kept} + key);
    QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
    QVERIFY2(r.out.contains(u"unchanged"_s), qPrintable(r.out));
    QCOMPARE(writes(serial), restored);
}

void TestCliBackupLab::refusedFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("expected"); // names the member, or where the JSON breaks

    const QByteArray valid = validBackup();
    // Each row starts from a fresh copy of the valid text, so it carries one fault only. replace()
    // changes every occurrence, so the text searched for must occur once. The lambda returns by
    // value, although replace() itself returns a reference to the local copy.
    const auto damaged = [&valid](const char *from, const char *to) {
        QByteArray copy = valid;
        return copy.replace(from, to);
    };
    QTest::newRow("cut short") << valid.left(valid.size() / 2) << u"not a whole JSON document"_s;
    QTest::newRow("empty") << QByteArray() << u"not a whole JSON document"_s;
    QTest::newRow("an array") << QByteArray("[]") << u"not a JSON object"_s;
    QTest::newRow("a later layout") << damaged("\"formatVersion\": 1", "\"formatVersion\": 2")
                                    << u"formatVersion: 2 is a later layout"_s;
    // Three parts instead of four; the message must name the member with its parent object.
    QTest::newRow("mask not an address") << damaged("\"255.255.0.0\"", "\"255.255.0\"")
                                         << u"network.subnetMask"_s;
    QTest::newRow("switch missing") << damaged("\"dhcp\": false,", "") << u"network.dhcp"_s;
    // 256 is one more than a uInt8 can hold. The index in the message is the position in the
    // array: parameters[1] is the entry with id 2.
    QTest::newRow("number beyond its type") << damaged("\"value\": 12", "\"value\": 256")
                                            << u"parameters[1].value"_s;
    // "Dockside" alone fills the 8 bytes of maxLength. The JSON escape adds one more letter, which
    // takes two bytes in UTF-8, so the value comes to 10 bytes.
    QTest::newRow("text beyond its maxLength") << damaged("\"Dock\"", "\"Dockside\\u00e4\"")
                                               << u"parameters[0].value"_s;
    // The mark and a value exclude each other, so the entry is refused even though each member is
    // well formed by itself.
    QTest::newRow("a secret with its value") << damaged("\"secret\": true", "\"secret\": true, \"value\": \"x\"")
                                             << u"parameters[2].value"_s;
    // The third entry takes the id of the first, and the message names the later of the two.
    QTest::newRow("an id twice") << damaged("\"id\": 6", "\"id\": 1") << u"parameters[2].id"_s;
    QTest::newRow("unknown data type") << damaged("\"uInt8\"", "\"uInt9\"") << u"parameters[1].dataType"_s;
}

// Checked whole before the device is looked for: exit 2 naming the member,
// nothing sent.
void TestCliBackupLab::refusedFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);
    // Every row writes to the same name; opening the file for writing empties it, so nothing of
    // the previous row's content remains.
    const QString file = m_lab.writeFile(u"damaged.json"_s, content);
    const qsizetype before = writes(u"BAK-000802"_s);
    const ProcessRun r = run({u"restore"_s, u"BAK-000802"_s, file});
    // The two-string form of arg() fills %2 and %3 in one pass. With two separate calls, a percent
    // sign followed by a digit in the tool's output could be taken for a placeholder.
    QVERIFY2(r.exitCode == 2, qPrintable(u"exit %1\n%2%3"_s.arg(r.exitCode).arg(r.out, r.err)));
    QVERIFY2(r.err.contains(expected), qPrintable(r.err));
    QVERIFY2(r.err.contains(u"nothing was sent"_s), qPrintable(r.err));
    QCOMPARE(writes(u"BAK-000802"_s), before);
}

void TestCliBackupLab::otherTypeRefused()
{
    const QString file = m_lab.writeFile(u"hub.json"_s, validBackup());
    const qsizetype before = writes(u"BAK-000803"_s);
    // BAK-000803 is an Orvu-Sensor, while the file comes from an Orvu-Hub3. --skip-network keeps
    // the address and DNS name of BAK-000802 out of the comparison, so that the forced run below
    // can end as unchanged.
    ProcessRun r = run({u"restore"_s, u"BAK-000803"_s, file, u"--skip-network"_s});
    QVERIFY2(r.exitCode == 2, qPrintable(u"exit %1\n%2%3"_s.arg(r.exitCode).arg(r.out, r.err)));
    QVERIFY2(r.err.contains(u"of type Orvu-Hub3; --force restores it anyway"_s), qPrintable(r.err));
    QCOMPARE(writes(u"BAK-000803"_s), before);
    // With --force it gets as far as comparing: the sensor has none of the
    // parameters, which are listed and skipped.
    r = run({u"restore"_s, u"BAK-000803"_s, file, u"--skip-network"_s, u"--force"_s});
    QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
    QVERIFY2(r.out.contains(u"1 (Location): the device has no such parameter; skipped"_s), qPrintable(r.out));
    QVERIFY2(r.out.contains(u"unchanged"_s), qPrintable(r.out));
    QCOMPARE(writes(u"BAK-000803"_s), before);
}

// Onto another device of the type: only what differs and fits is written.
void TestCliBackupLab::missingParametersSkipped()
{
    const QString serial = u"BAK-000804"_s;
    QByteArray content = validBackup();
    // Puts a third parameter in place of the secret, so that each of the three meets a case of its
    // own: Beacon has another type on this device, Location is too long for it, and Channel fits
    // and differs.
    content.replace("\"id\": 6, \"name\": \"WLAN password\", \"dataType\": \"stringenc\", \"maxLength\": 12, \"secret\": true",
                    "\"id\": 3, \"name\": \"Beacon\", \"dataType\": \"bool\", \"maxLength\": -1, \"value\": true");
    // "Dockyard" takes 8 bytes: within the maxLength of 8 in the file, so the file is accepted,
    // but over the 4 bytes this device allows.
    content.replace("\"Dock\"", "\"Dockyard\"");
    const QString file = m_lab.writeFile(u"other.json"_s, content);
    const qsizetype before = writes(serial);
    const ProcessRun r = run({u"restore"_s, serial, file, u"--skip-network"_s});
    QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
    QVERIFY2(r.out.contains(u"3 (Beacon): bool in the backup, uInt16 on the device; skipped"_s), qPrintable(r.out));
    QVERIFY2(r.out.contains(u"1 (Location): longer than the device's limit of 4 bytes; skipped"_s), qPrintable(r.out));
    QVERIFY2(r.out.contains(u"2 (Channel): 4 -> 12"_s), qPrintable(r.out));
    // The file's DNS name is bak-802-new; with --skip-network it must not even be listed as a
    // difference.
    QVERIFY2(!r.out.contains(u"dnsName"_s), qPrintable(r.out));
    // A total and not a difference, so it holds only as long as no earlier test sets parameters on
    // BAK-000804. The next check covers network writes as well: the one write for Channel is all
    // that was sent.
    QCOMPARE(CliLab::countOpcode(CliLab::received(kFleet, serial), u"setDeviceSpecificConfig"_s), 1);
    QCOMPARE(writes(serial), before + 1);
}

// A device that will not be read without its key fails alone.
void TestCliBackupLab::backupAllGoesOnAfterAFailure()
{
    const QString folder = m_lab.path(u"nightly"_s);
    // BAK-000801 needs its key, and with no key file and --no-prompt there is no way to get one.
    // The exit code is 1 although three backups were written, so that a script notices the gap.
    const ProcessRun r = run({u"backup"_s, u"--all"_s, u"-d"_s, folder, u"--no-prompt"_s});
    QVERIFY2(r.exitCode == 1, qPrintable(u"exit %1\n%2%3"_s.arg(r.exitCode).arg(r.out, r.err)));
    QVERIFY2(r.err.contains(u"BAK-000801: no backup written"_s), qPrintable(r.err));
    QVERIFY2(r.out.contains(u"3 backed up, 1 failed"_s), qPrintable(r.out));
    // The names start with the device type, so sorting by name puts the sensor 803 after the hub
    // 804. Comparing the complete list also shows that no file was left behind for BAK-000801.
    QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name),
             (QStringList{u"Orvu-Hub3-BAK-000802.json"_s, u"Orvu-Hub3-BAK-000804.json"_s,
                          u"Orvu-Sensor-BAK-000803.json"_s}));
    QCOMPARE(document(QDir(folder).filePath(u"Orvu-Hub3-BAK-000802.json"_s))
                 .value(u"serialNumber"_s).toString(),
             u"BAK-000802"_s);
}

// Every write of a session leaves its line, with old and new values where
// they were read, and no line holds a key or a secret.
void TestCliBackupLab::changeLogOfAMixedSession()
{
    CliLab lab; // a change log of its own
    QVERIFY(lab.isValid());
    const QString serial = u"BAK-000802"_s;
    ProcessRun r = lab.run({u"network"_s, serial, u"--dns-name"_s, u"logged-802"_s});
    QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
    r = lab.run({u"params"_s, serial, u"--set"_s, u"2=7"_s});
    QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
    r = lab.run({u"restart"_s, serial});
    QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
    // The lambda runs while the arguments are being built, so the file is written before the tool
    // starts. The backup is changed to carry the serial number and address of BAK-000801 and to
    // have encryption switched on. The key and secret files still lie in the folder of m_lab; only
    // the configuration folder is new.
    r = lab.run({u"restore"_s, u"BAK-000801"_s, lab.writeFile(u"k.json"_s, [] {
                     QByteArray c = validBackup();
                     return c.replace("BAK-000802", "BAK-000801").replace("\"bak-802-new\"", "\"logged-801\"")
                         .replace("\"networkEncryption\": false", "\"networkEncryption\": true")
                         .replace("\"198.18.8.2\"", "\"198.18.8.1\"");
                 }()),
                 u"--key-file"_s, m_key, u"--secret-file"_s, u"6="_s + m_secretFile});
    QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));

    r = lab.run({u"history"_s, u"--json"_s});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    const QJsonArray entries = QJsonDocument::fromJson(r.out.toUtf8()).array();
    // One entry for each of the four commands above, oldest first, which is the order the indexes
    // below rely on. The count is exact because this lab's log began empty.
    QCOMPARE(entries.size(), 4);
    const auto entry = [&entries](int i) { return entries[i].toObject(); };
    QCOMPARE(entry(0).value(u"operation"_s).toString(), u"network"_s);
    QCOMPARE(entry(0).value(u"program"_s).toString(), u"kelvarion-cli"_s);
    QCOMPARE(entry(0).value(u"deviceType"_s).toString(), u"Orvu-Hub3"_s);
    QVERIFY(!entry(0).value(u"user"_s).toString().isEmpty());
    // The complete array is compared, so settings that did not change must not be listed beside
    // the DNS name.
    QCOMPARE(entry(0).value(u"changes"_s).toArray(),
             (QJsonArray{QJsonObject{{u"setting"_s, u"dnsName"_s}, {u"old"_s, u"bak-802"_s}, {u"new"_s, u"logged-802"_s}}}));
    QCOMPARE(entry(1).value(u"operation"_s).toString(), u"parameters"_s);
    // Old and new are JSON numbers, not text; 11 is what the device held before this session.
    QCOMPARE(entry(1).value(u"changes"_s).toArray(),
             (QJsonArray{QJsonObject{{u"parameter"_s, 2}, {u"name"_s, u"Channel"_s}, {u"old"_s, 11}, {u"new"_s, 7}}}));
    QCOMPARE(entry(2).value(u"operation"_s).toString(), u"restart"_s);
    QCOMPARE(entry(3).value(u"operation"_s).toString(), u"restore"_s);
    QCOMPARE(entry(3).value(u"serialNumber"_s).toString(), u"BAK-000801"_s);
    QCOMPARE(entry(3).value(u"outcome"_s).toString(), u"succeeded"_s);
    QVERIFY(entry(3).value(u"file"_s).toString().endsWith(u"k.json"_s));
    // Stays false when parameter 6 is not listed at all, so a missing entry fails the test just
    // like one that shows a value.
    bool secretListed = false;
    for (const QJsonValue &change : entry(3).value(u"changes"_s).toArray()) {
        const QJsonObject c = change.toObject();
        // Entries for network settings have no "parameter" member; toInt() gives 0 for them, so
        // they are passed over.
        if (c.value(u"parameter"_s).toInt() == 6) {
            secretListed = c.value(u"secret"_s).toBool() && !c.contains(u"new"_s) && !c.contains(u"old"_s);
        }
    }
    QVERIFY(secretListed);

    // Filters: the device, and a time after every line.
    r = lab.run({u"history"_s, serial});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY2(r.out.contains(u"dnsName: \"bak-802\" -> \"logged-802\""_s), qPrintable(r.out));
    // The restore went to BAK-000801, so its entry must be gone once the log is filtered by the
    // other serial number.
    QVERIFY2(!r.out.contains(u"BAK-000801"_s), qPrintable(r.out));
    r = lab.run({u"history"_s, u"--since"_s, u"2999-01-01"_s, u"--json"_s});
    QCOMPARE(QJsonDocument::fromJson(r.out.toUtf8()).array().size(), 0);
    // A word is not accepted as a time: the run ends with exit code 2, the same as for a refused
    // backup file.
    r = lab.run({u"history"_s, u"--since"_s, u"yesterday"_s});
    QCOMPARE(r.exitCode, 2);

    const QByteArray key128 = QCryptographicHash::hash(kKeyText.toUtf8(), QCryptographicHash::Md5);
    // CliLab::start() points XDG_CONFIG_HOME at the folder "config" inside the lab, which is why
    // the log is found there. The search is for kSecretValue this time, since that is the value
    // the restore was given.
    QCOMPARE(KeyLeaks::findInFile(lab.path(u"config/kelvarion/changes.log"_s),
                                  {{u"device key"_s, key128, kKeyText.toUtf8()},
                                   {u"secret value"_s, {}, kSecretValue.toUtf8()}}),
             QStringList());
}

KELVARION_LAB_TEST_MAIN(TestCliBackupLab)
#include "tst_cli_backup_lab.moc"
