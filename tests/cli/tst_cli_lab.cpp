// kelvarion-cli end to end against simulated devices: exit codes, output
// shapes, key sources, batch plans, and no key bytes anywhere.
#include "labtest.h"
#include "processrun.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
using Run = ProcessRun;
} // namespace

// Runs the command-line tool once per check in a child process and compares its exit code and
// printed text with what is expected. Every run goes through cli(), which builds a controlled
// environment, points the tool at a private configuration folder and keeps both output streams. Qt
// Test runs the slots in the order they are declared, and the simulated devices and the key store
// carry their state from one slot to the next, so that order matters. The last slot searches the
// output collected by all the earlier ones.
class TestCliLab : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    // Before the commands: one of them restarts a device, which then stays
    // silent for a moment.
    void scanJsonShape();
    void commands_data();
    void commands();
    void outcomeTextsFollowTheSystemLanguage_data();
    void outcomeTextsFollowTheSystemLanguage();
    void storedKeyLifecycle();
    void applyPlan();
    // Must stay the last slot: it can only examine output that was collected before it ran.
    void noKeyBytesInAnyOutput();

private:
    // Entries in env are applied last, so they override the defaults that cli() sets.
    Run cli(const QStringList &args, const QMap<QString, QString> &env = {});
    QString writeFile(const QString &name, const QByteArray &content);

    // Holds the key files, the plans and, under "config", the tool's own settings. Every run
    // shares it, so a key saved by one test is visible to the next.
    QTemporaryDir m_dir;
    // Standard output and standard error of each cli() call, kept for noKeyBytesInAnyOutput().
    QStringList m_outputs;
};

void TestCliLab::initTestCase()
{
    KELVARION_SKIP_WITHOUT_LAB();
    QVERIFY(m_dir.isValid());
    // The line end is not part of the key: this file and the bare environment value "hub secret"
    // both unlock the same hub in commands().
    writeFile(u"hub.key"_s, "hub secret\n");
    // 31 hex digits are an odd number and cannot form whole bytes, so this key has to be refused
    // for its form alone.
    writeFile(u"short.hex"_s, QByteArray(31, 'a') + '\n');
}

// Writing to a name that exists replaces its content. The path comes back even if the file could
// not be opened, so such a failure only shows in the run that uses the file. The QFile closes on
// return, which flushes the content before a child process reads it.
QString TestCliLab::writeFile(const QString &name, const QByteArray &content)
{
    QFile file(m_dir.filePath(name));
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
    return file.fileName();
}

// Starts from the tester's environment, takes out what could change the result, then adds the
// caller's entries. The order matters: a KELVARION_KEY passed in env would be lost if the removals
// came after it.
Run TestCliLab::cli(const QStringList &args, const QMap<QString, QString> &env)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XDG_CONFIG_HOME"_s, m_dir.filePath(u"config"_s));
    environment.remove(u"KELVARION_KEY"_s);
    environment.remove(u"KELVARION_HEX_KEY"_s);
    // English unless a test asks for another language: the tool follows
    // the system's, as the window does.
    environment.insert(u"LANG"_s, u"C.UTF-8"_s);
    // These three outrank LANG when the message language is chosen, so a value left over from the
    // tester's session would defeat the line above.
    for (const auto &name : {u"LC_ALL"_s, u"LC_MESSAGES"_s, u"LANGUAGE"_s})
        environment.remove(name);
    for (auto it = env.begin(); it != env.end(); ++it)
        environment.insert(it.key(), it.value());
    process.setProcessEnvironment(environment);
    // Reads from standard input meet the end of the file at once, so a run cannot sit waiting for
    // typed input there.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QStringLiteral(KELVARION_CLI), args);
    const Run run = finishRun(process, 60000);
    // Recorded before the caller checks anything, so the output of a run that fails its test is
    // searched for key text as well.
    m_outputs << run.out << run.err;
    return run;
}

// The rows share one set of devices and run from top to bottom. The exit codes they pin down are 0
// for success, 1 when the device did not accept the request, 2 for a command refused as given, 3
// for an unknown device and 4 when a key is needed and none is available.
void TestCliLab::commands_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("keyEnv"); // KELVARION_KEY, when set
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("expected"); // in standard output or error

    const QString hubKey = m_dir.filePath(u"hub.key"_s);
    const QString shortHex = m_dir.filePath(u"short.hex"_s);
    QTest::newRow("scan table") << QStringList{u"scan"_s} << QString() << 0 << u"SENSOR-000405"_s;
    QTest::newRow("scan csv") << QStringList{u"scan"_s, u"--csv"_s, u"--filter"_s, u"quilt"_s} << QString() << 0
                              << u"serialNumber,deviceType,version,identifyFrom"_s;
    QTest::newRow("info") << QStringList{u"info"_s, u"TILE-000202"_s} << QString() << 0 << u"tile-lobby"_s;
    QTest::newRow("unknown device") << QStringList{u"info"_s, u"NOPE-1"_s} << QString() << 3
                                    << u"device NOPE-1 not found"_s;
    QTest::newRow("key needed, none given") << QStringList{u"params"_s, u"HUB3-000101"_s, u"--no-prompt"_s}
                                            << QString() << 4 << u"--key-file"_s;
    QTest::newRow("key from a file") << QStringList{u"params"_s, u"HUB3-000101"_s, u"--key-file"_s, hubKey}
                                     << QString() << 0 << u"Location"_s;
    QTest::newRow("key from the environment") << QStringList{u"params"_s, u"HUB3-000101"_s}
                                              << u"hub secret"_s << 0 << u"WLAN password"_s;
    // A malformed key gives 2, unlike the well-formed but wrong key below, which gives 1.
    QTest::newRow("hex key of the wrong form")
        << QStringList{u"params"_s, u"HUB3-000101"_s, u"--hex-key-file"_s, shortHex} << QString() << 2
        << u"The security key is invalid."_s;
    QTest::newRow("wrong key: refused") << QStringList{u"params"_s, u"HUB3-000101"_s} << u"not it"_s << 1
                                        << u"could not be read"_s;
    // 300 does not fit in one byte of an IPv4 address. The message must name the option at fault.
    QTest::newRow("bad address refused before sending")
        << QStringList{u"network"_s, u"BRIDGE-000303"_s, u"--ip"_s, u"300.1.1.1"_s} << QString() << 2
        << u"--ip"_s;
    // scanJsonShape() shows this device outside the local subnet, so the row also covers writing
    // to a device there.
    QTest::newRow("network settings")
        << QStringList{u"network"_s, u"BRIDGE-000303"_s, u"--dns-name"_s, u"bridge-fixed"_s} << QString() << 0
        << u"Orvu-Bridge BRIDGE-000303: Network settings were successfully updated."_s;
    // 4294967296 is 2^32, one more than the largest unsigned 32-bit value, so it tests the exact
    // upper edge.
    QTest::newRow("number out of range refused")
        << QStringList{u"params"_s, u"METER-000601"_s, u"--set"_s, u"1=4294967296"_s} << QString() << 2
        << u"from 0 to 4294967295"_s;
    // --set may be repeated, and both values are covered by a single success message.
    QTest::newRow("parameters written")
        << QStringList{u"params"_s, u"METER-000601"_s, u"--set"_s, u"1=7"_s, u"--set"_s, u"2=on"_s} << QString() << 0
        << u"Orvu-Meter METER-000601: Device specific settings were successfully updated."_s;
    QTest::newRow("restart") << QStringList{u"restart"_s, u"SENSOR-000404"_s} << QString() << 0
                             << u"Orvu-Sensor SENSOR-000404"_s;
    // The refusal also protects a later test: applyPlan() expects this device to still have the
    // name quilt-net.
    QTest::newRow("factory reset needs --yes") << QStringList{u"factory-reset"_s, u"QUILT-000502"_s}
                                               << QString() << 2 << u"--yes"_s;
}

void TestCliLab::commands()
{
    QFETCH(QStringList, args);
    QFETCH(QString, keyEnv);
    QFETCH(int, exitCode);
    QFETCH(QString, expected);
    QMap<QString, QString> env;
    // The variable is left out altogether for an empty column, so these rows test a missing key
    // and not an empty one.
    if (!keyEnv.isEmpty())
        env.insert(u"KELVARION_KEY"_s, keyEnv);
    const Run run = cli(args, env);
    // Passing out and err to one arg() call fills both places in a single pass, so a "%3" inside
    // the tool's output is not replaced by mistake.
    QVERIFY2(run.exitCode == exitCode,
             qPrintable(u"exit %1\n%2\n%3"_s.arg(run.exitCode).arg(run.out, run.err)));
    // Results go to standard output and refusals to standard error. The rows don't say which, so
    // either one counts.
    QVERIFY2(run.out.contains(expected) || run.err.contains(expected), qPrintable(run.out + run.err));
}

void TestCliLab::outcomeTextsFollowTheSystemLanguage_data()
{
    QTest::addColumn<QStringList>("locale"); // name=value pairs
    QTest::addColumn<QString>("expected");

    QTest::newRow("German") << QStringList{u"LANG=de_DE.UTF-8"_s}
                            << u"Orvu-Hub3 HUB3-000101: Gerätespezifische Einstellungen konnten nicht ausgelesen werden."_s;
    // LANGUAGE asks for plain "de" while LANG names Austria, and the German text is still found.
    QTest::newRow("German from LANGUAGE") << QStringList{u"LANGUAGE=de"_s, u"LANG=de_AT.UTF-8"_s}
                                          << u"konnten nicht ausgelesen werden"_s;
    // LC_ALL outranks LANG, so the English text must win although LANG asks for German.
    QTest::newRow("C overrides a German LANG") << QStringList{u"LC_ALL=C"_s, u"LANG=de_DE.UTF-8"_s}
                                               << u"Orvu-Hub3 HUB3-000101: Device specific settings could not be read."_s;
    QTest::newRow("French falls back to English") << QStringList{u"LANG=fr_FR.UTF-8"_s}
                                                  << u"could not be read"_s;
}

void TestCliLab::outcomeTextsFollowTheSystemLanguage()
{
    QFETCH(QStringList, locale);
    QFETCH(QString, expected);
    // A wrong key makes the run fail with a device outcome message, which is the text whose
    // language is being compared.
    QMap<QString, QString> env{{u"KELVARION_KEY"_s, u"not it"_s}};
    for (const QString &pair : locale)
        env.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
    const Run run = cli({u"params"_s, u"HUB3-000101"_s}, env);
    // The language may change the wording but not the exit code.
    QVERIFY2(run.exitCode == 1, qPrintable(u"exit %1\n%2\n%3"_s.arg(run.exitCode).arg(run.out, run.err)));
    QVERIFY2(run.out.contains(expected) || run.err.contains(expected), qPrintable(run.out + run.err));
}

void TestCliLab::scanJsonShape()
{
    const Run run = cli({u"scan"_s, u"--json"_s});
    QCOMPARE(run.exitCode, 0);
    const QJsonArray devices = QJsonDocument::fromJson(run.out.toUtf8()).array();
    // Output that is not a JSON array parses to an empty one and fails here too. The number has to
    // follow any change in how many simulated devices answer.
    QCOMPARE(devices.size(), 12);
    const QStringList members{u"serialNumber"_s, u"deviceType"_s, u"version"_s, u"identifyFrom"_s,
                              u"networkInterface"_s, u"reachableByBroadcast"_s, u"reachableByMulticast"_s,
                              u"sameSubnet"_s, u"protocolVersion"_s, u"services"_s, u"networkAddress"_s,
                              u"keyStored"_s, u"ipConflict"_s, u"ipConflictWith"_s};
    for (const auto &value : devices) {
        const QJsonObject d = value.toObject();
        // Both lists are sorted, so the order of members is free, but a missing or an additional
        // member fails the comparison.
        QStringList keys = d.keys();
        keys.sort();
        QStringList want = members;
        want.sort();
        QCOMPARE(keys, want);
        // This device has an address outside the local subnet and must be listed all the same,
        // marked as such.
        if (d[u"serialNumber"_s].toString() == u"BRIDGE-000303"_s) {
            QCOMPARE(d[u"sameSubnet"_s].toBool(), false);
            QCOMPARE(d[u"networkAddress"_s].toObject()[u"ipAddress"_s].toString(), u"198.19.77.7"_s);
        }
        // Found through the second interface, which shows that the scan is not limited to one.
        if (d[u"serialNumber"_s].toString() == u"SENSOR-000405"_s)
            QCOMPARE(d[u"networkInterface"_s].toString(), u"lab1"_s);
    }
}

// Follows one key from saving through use to clearing. The first check needs an empty store, so no
// slot that runs earlier may use --save-key.
void TestCliLab::storedKeyLifecycle()
{
    const QString hubKey = m_dir.filePath(u"hub.key"_s);
    QCOMPARE(cli({u"keys"_s, u"list"_s}).out, QString());
    QCOMPARE(cli({u"params"_s, u"HUB3-000101"_s, u"--key-file"_s, hubKey, u"--save-key"_s}).exitCode, 0);
    QCOMPARE(cli({u"keys"_s, u"list"_s}).out, u"HUB3-000101\n"_s);
    // The stored key now serves without any key source.
    QCOMPARE(cli({u"params"_s, u"HUB3-000101"_s, u"--no-prompt"_s}).exitCode, 0);
    // Clearing without --yes is refused and must leave the decision to the user; only the next
    // call empties the store.
    QCOMPARE(cli({u"keys"_s, u"clear"_s}).exitCode, 2);
    QCOMPARE(cli({u"keys"_s, u"clear"_s, u"--yes"_s}).exitCode, 0);
    QCOMPARE(cli({u"keys"_s, u"list"_s}).out, QString());
    // The same command succeeded above with the stored key. Now it ends with 4, which shows that
    // the key is really gone and not just missing from the list.
    QCOMPARE(cli({u"params"_s, u"HUB3-000101"_s, u"--no-prompt"_s}).exitCode, 4);
}

void TestCliLab::applyPlan()
{
    // Rows are counted with the header as row 1, so "maybe" is in row 2 and the incomplete address
    // "1.2.3" in row 3. Both mistakes must be reported by one run.
    const QString bad = writeFile(u"bad.csv"_s, "serial,ip,dhcp\nQUILT-000502,198.18.9.9,maybe\n"
                                               "DOCK-000104,1.2.3,on\n");
    const Run invalid = cli({u"apply"_s, bad});
    QCOMPARE(invalid.exitCode, 2);
    QVERIFY(invalid.err.contains(u"row 2, column dhcp"_s));
    QVERIFY(invalid.err.contains(u"row 3, column ip"_s));

    const QString plan = writeFile(u"plan.csv"_s, "serial,dns-name,autoip\nQUILT-000502,quilt-renamed,off\n"
                                                  "GHOST-9,ghost,on\n");
    // The dry run reads for real: the unknown serial would fail.
    const Run dry = cli({u"apply"_s, plan, u"--dry-run"_s});
    QCOMPARE(dry.exitCode, 1);
    // The old values come from the device. The fields appear in the tool's order, autoip first,
    // although the plan names dns-name first.
    QVERIFY2(dry.out.contains(u"row 2: QUILT-000502: would change: autoip: on -> off, dns-name: quilt-net -> quilt-renamed"_s), qPrintable(dry.out));
    QVERIFY(dry.out.contains(u"row 3: GHOST-9: failed: not found"_s));

    // Has to come after the dry run, which expects the old name quilt-net that this run replaces.
    const Run applied = cli({u"apply"_s, plan});
    QCOMPARE(applied.exitCode, 1);
    QVERIFY(applied.out.contains(u"Quilt-Net QUILT-000502: Network settings were successfully updated."_s));
    QVERIFY(applied.out.contains(u"GHOST-9"_s));
    QVERIFY(applied.out.contains(u"not found"_s));
    // Reads the name back from the device, so the success message is not the only evidence of the
    // change.
    QVERIFY(cli({u"info"_s, u"QUILT-000502"_s}).out.contains(u"quilt-renamed"_s));
}

void TestCliLab::noKeyBytesInAnyOutput()
{
    // Also with every diagnostic line switched on.
    cli({u"--verbose"_s, u"params"_s, u"HUB3-000101"_s}, {{u"KELVARION_KEY"_s, u"hub secret"_s}});
    // The MD5 digest of the passphrase stands for the key bytes here; its 32 hex digits are
    // searched for next to the passphrase itself.
    const QByteArray key = QCryptographicHash::hash("hub secret", QCryptographicHash::Md5);
    const QString hex = QString::fromLatin1(key.toHex());
    for (const QString &output : std::as_const(m_outputs)) {
        // toHex() gives lower-case digits, so ignoring case also catches a key printed in
        // capitals.
        QVERIFY(!output.contains(hex, Qt::CaseInsensitive));
        QVERIFY(!output.contains(u"hub secret"_s));
    }
}

KELVARION_LAB_TEST_MAIN(TestCliLab)
#include "tst_cli_lab.moc"
