// Every key that a run uses, looked for in everything the run leaves behind:
// standard output and error of kelvarion-cli with --verbose and of the
// desktop application (offscreen, in the lab, every log line switched on),
// the simulator's trace and log, and keys.ini. Keys are looked for as raw
// bytes, as hexadecimal digits in either case, and as the texts they were
// made from. Fleet: fleets/secrets.json.
#include "keyleaks.h"
#include "labtest.h"

#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A passphrase's key is the MD5 digest of its text, 16 bytes. It is computed here with Qt alone,
// so the expected bytes do not depend on the application's keyFromText().
QByteArray md5(const QByteArray &text)
{
    return QCryptographicHash::hash(text, QCryptographicHash::Md5);
}

// Each text belongs to one key only, so a hit can be traced to the run that used it. The stored
// text reaches the program through stored.key, the new one through new.key; the others are passed
// in KELVARION_KEY.
const QByteArray kStoredText = "stored-Passphrase.1";
const QByteArray kEnvironmentText = "environment-Passphrase.2";
const QByteArray kOldText = "old-Passphrase.3";
const QByteArray kNewText = "new-Passphrase.5";
const QByteArray kRightText = "right-Passphrase.4";
const QByteArray kWrongText = "wrong-Passphrase.6";
// 48 digits make 24 bytes. This key and the two default keys are given as bytes, so their entries
// in kSecrets carry no source text.
const QByteArray kHexKey = QByteArray::fromHex("00112233445566778899aabbccddeeff0123456789abcdef");
const QByteArray kDefaultKeyA = QByteArray::fromHex("a0a1a2a3a4a5a6a7a8a9aaabacadaeaf");
const QByteArray kDefaultKeyB = QByteArray::fromHex("b0b1b2b3b4b5b6b7b8b9babbbcbdbebf");

// Must stay below the constants it uses: objects of one file are initialised in the order they are
// written, and md5() would otherwise hash texts that do not exist yet.
const QList<KeyLeaks::Secret> kSecrets = {
    {u"the stored key"_s, md5(kStoredText), kStoredText},
    {u"the key from the environment"_s, md5(kEnvironmentText), kEnvironmentText},
    {u"the key before the change"_s, md5(kOldText), kOldText},
    {u"the key after the change"_s, md5(kNewText), kNewText},
    {u"the right key of SEC-WRONG"_s, md5(kRightText), kRightText},
    {u"the wrong key given for SEC-WRONG"_s, md5(kWrongText), kWrongText},
    {u"the 24-byte hexadecimal key"_s, kHexKey, {}},
    {u"default key A"_s, kDefaultKeyA, {}},
    {u"default key B"_s, kDefaultKeyB, {}},
};

struct Run
{
    QString what;
    // Stays -1 for a program that crashed, which matches no expected exit code.
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

} // namespace

// The test functions form one sequence and share m_dir and m_runs. The command line runs leave a
// stored key behind, the desktop application loads it, and noKeyAnywhere() searches what all of
// them wrote. Qt Test calls the slots in the order they are declared, so that order must be kept.
class TestSecretsLab : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void commandLineRuns_data();
    void commandLineRuns();
    void desktopApplicationRun();
    void noKeyAnywhere();

private:
    QProcessEnvironment environment(const QMap<QString, QString> &extra = {}) const;
    QString writeFile(const QString &name, const QByteArray &content);
    // The folder the programs see as $XDG_CONFIG_HOME/kelvarion, since environment() points that
    // variable at m_dir/config.
    QString configFolder() const { return m_dir.filePath(u"config/kelvarion"_s); }

    // One configuration folder for all runs, which is how a key saved by one process is found by
    // the next. It is deleted with the test object.
    QTemporaryDir m_dir;
    QList<Run> m_runs;
};

void TestSecretsLab::initTestCase()
{
    KELVARION_SKIP_WITHOUT_LAB();
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir().mkpath(configFolder()));
    // The default keys are configuration and live in the clear in
    // settings.ini by design; that file alone is not searched.
    writeFile(u"config/kelvarion/settings.ini"_s,
              "[defaultKeys]\na=" + kDefaultKeyA.toHex() + "\nb=" + kDefaultKeyB.toHex() + "\n");
    // The key files end in a newline, which is not part of the key: kSecrets holds the digest of
    // the text without it.
    writeFile(u"stored.key"_s, kStoredText + '\n');
    // Written in upper case, while settings.ini above gets the lower case digits that toHex()
    // produces.
    writeFile(u"hex.key"_s, kHexKey.toHex().toUpper() + '\n');
    writeFile(u"new.key"_s, kNewText + '\n');
}

// The folder part of the name must exist already, which is why initTestCase() calls mkpath()
// first. The content is flushed when the QFile goes out of scope, so a process started afterwards
// reads all of it.
QString TestSecretsLab::writeFile(const QString &name, const QByteArray &content)
{
    QFile file(m_dir.filePath(name));
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
    return file.fileName();
}

QProcessEnvironment TestSecretsLab::environment(const QMap<QString, QString> &extra) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"XDG_CONFIG_HOME"_s, m_dir.filePath(u"config"_s));
    // No session bus: the master key stays in the folder, and no real
    // keyring is reached.
    env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"unix:path=/nonexistent/kelvarion-test-bus"_s);
    // Keys set in the shell that starts the tests must not reach the programs. The extra values
    // are inserted after this, so a run can still set KELVARION_KEY for itself.
    env.remove(u"KELVARION_KEY"_s);
    env.remove(u"KELVARION_HEX_KEY"_s);
    for (auto it = extra.begin(); it != extra.end(); ++it)
        env.insert(it.key(), it.value());
    return env;
}

// The order of the rows matters. "stored key" works without a prompt because the row before it
// saved the key, and "the changed key" opens SEC-CHANGE with the key that "key change" has just
// set. A new row also changes the count in noKeyAnywhere().
void TestSecretsLab::commandLineRuns_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("keyEnv"); // KELVARION_KEY, when set
    QTest::addColumn<int>("exitCode");

    const QString stored = m_dir.filePath(u"stored.key"_s);
    const QString hex = m_dir.filePath(u"hex.key"_s);
    const QString next = m_dir.filePath(u"new.key"_s);
    const QString env = QString::fromLatin1(kEnvironmentText);
    QTest::newRow("key from a file, saved")
        << QStringList{u"params"_s, u"SEC-STORED"_s, u"--key-file"_s, stored, u"--save-key"_s}
        << QString() << 0;
    QTest::newRow("stored key") << QStringList{u"params"_s, u"SEC-STORED"_s, u"--no-prompt"_s}
                                << QString() << 0;
    QTest::newRow("hexadecimal key file")
        << QStringList{u"params"_s, u"SEC-HEX"_s, u"--hex-key-file"_s, hex} << QString() << 0;
    QTest::newRow("key from the environment")
        << QStringList{u"network"_s, u"SEC-ENV"_s, u"--dns-name"_s, u"sec-env"_s} << env << 0;
    QTest::newRow("key change")
        << QStringList{u"change-key"_s, u"SEC-CHANGE"_s, u"--new-key-file"_s, next}
        << QString::fromLatin1(kOldText) << 0;
    QTest::newRow("the changed key")
        << QStringList{u"params"_s, u"SEC-CHANGE"_s} << QString::fromLatin1(kNewText) << 0;
    QTest::newRow("wrong key") << QStringList{u"params"_s, u"SEC-WRONG"_s}
                               << QString::fromLatin1(kWrongText) << 1;
    QTest::newRow("default key") << QStringList{u"params"_s, u"SEC-DEFAULT"_s, u"--no-prompt"_s}
                                 << QString() << 0;
    QTest::newRow("stored keys listed") << QStringList{u"keys"_s, u"list"_s} << QString() << 0;
}

void TestSecretsLab::commandLineRuns()
{
    QFETCH(QStringList, args);
    QFETCH(QString, keyEnv);
    QFETCH(int, exitCode);
    QMap<QString, QString> extra;
    if (!keyEnv.isEmpty())
        extra.insert(u"KELVARION_KEY"_s, keyEnv);

    QProcess process;
    process.setProcessEnvironment(environment(extra));
    // A prompt reads end of file at once instead of waiting for someone to type.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QStringLiteral(KELVARION_CLI), QStringList{u"--verbose"_s} + args);
    QVERIFY(process.waitForFinished(60000));
    Run run{u"kelvarion-cli "_s + args.join(u' '), -1, process.readAllStandardOutput(),
            process.readAllStandardError()};
    // waitForFinished() also succeeds for a process that crashed, so the exit status decides
    // whether the code means anything.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // Recorded before the checks below, so the output of a run with an unexpected exit code is
    // still searched.
    m_runs << run;
    QVERIFY2(run.exitCode == exitCode,
             qPrintable(u"exit %1\n"_s.arg(run.exitCode) + QString::fromUtf8(run.out + run.err)));
    // Verbose means verbose: the diagnostic lines are there to be searched.
    QVERIFY2(run.err.contains("Scanning local network for devices") || args.first() == u"keys"_s,
             run.err.constData());
}

void TestSecretsLab::desktopApplicationRun()
{
    QProcess process;
    QProcessEnvironment env = environment();
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    env.insert(u"QT_LOGGING_RULES"_s, u"*.debug=true"_s);
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(KELVARION_APP), {});
    QVERIFY2(process.waitForStarted(), qPrintable(process.errorString()));
    // The window scans at once and loads the stored key for SEC-STORED,
    // whose answer comes late enough to find the key store open (the window
    // opens it in the background).
    QByteArray err;
    // The expression is evaluated on every poll and each read takes only what is new. Appending to
    // err keeps the whole log and finds the marker even when it arrives in two pieces.
    QTRY_VERIFY_WITH_TIMEOUT((err += process.readAllStandardError()).contains("Scan complete."),
                             30000);
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
    }
    // Picks up what was written between the last poll and the exit.
    err += process.readAllStandardError();
    // Without a stored key loaded, the application would have had no such key to leak and the
    // search would prove little.
    QVERIFY2(err.contains("loaded stored key"), err.constData());
    m_runs << Run{u"kelvarion"_s, process.exitCode(), process.readAllStandardOutput(), err};
}

void TestSecretsLab::noKeyAnywhere()
{
    // Nine rows of commandLineRuns_data() and the desktop application. A run that timed out, or a
    // test function called on its own, fails here rather than passing with less to search.
    QCOMPARE(m_runs.size(), 10);
    // Hits are collected first, so that one failure names every place that holds a key.
    QStringList leaks;
    for (const Run &run : std::as_const(m_runs)) {
        for (const QString &leak : KeyLeaks::findIn(run.out, kSecrets))
            leaks << run.what + u" (stdout): "_s + leak;
        for (const QString &leak : KeyLeaks::findIn(run.err, kSecrets))
            leaks << run.what + u" (stderr): "_s + leak;
    }
    const QString keys = QDir(configFolder()).filePath(u"keys.ini"_s);
    // The size is 0 for a missing file as well as an empty one; either would make the search below
    // pass without reading anything.
    QVERIFY2(QFileInfo(keys).size() > 0, "keys.ini was never written");
    for (const QString &file : {keys, LabTest::labFile(u"secrets.trace"_s),
                                LabTest::labFile(u"secrets.log"_s)}) {
        leaks << KeyLeaks::findInFile(file, kSecrets);
    }
    QVERIFY2(leaks.isEmpty(), qPrintable(leaks.join(u'\n')));
}

KELVARION_LAB_TEST_MAIN(TestSecretsLab)
#include "tst_secrets_lab.moc"
