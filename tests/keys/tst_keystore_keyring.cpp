// The key store over a real Secret Service, the path desktop users take:
// gnome-keyring in a private D-Bus session, unlocked for the test, reached
// through QtKeychain. Every step runs in a program of its own (the key store
// helper), as the application and the command-line tool do, so what one
// stores another reads back through the keyring. Skipped, with the reason,
// where gnome-keyring cannot be started.
#include "processrun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace Qt::StringLiterals;

namespace {

// A run without a session bus: the command-line tool over SSH.
const QString kNoBus = u"unix:path=/nonexistent/kelvarion-test-bus"_s;

} // namespace

class TestKeyStoreKeyring : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void fileKeyMovesIntoTheKeyring();
    void storeReadBackRemove();
    void lockedWithoutTheBus();

private:
    ProcessRun helper(const QStringList &args, bool withBus = true);
    QString inFolder(const QString &name) const { return QDir(m_folder).filePath(name); }
    QByteArray keysFile() const;

    QTemporaryDir m_home;
    QString m_folder;
    QProcessEnvironment m_env;
    QProcess m_bus;
    QProcess m_keyring;
    QString m_busAddress;
};

void TestKeyStoreKeyring::initTestCase()
{
    const QString busDaemon = QStandardPaths::findExecutable(u"dbus-daemon"_s);
    const QString keyringDaemon = QStandardPaths::findExecutable(u"gnome-keyring-daemon"_s);
    const QString busSend = QStandardPaths::findExecutable(u"dbus-send"_s);
    if (busDaemon.isEmpty() || keyringDaemon.isEmpty() || busSend.isEmpty())
        QSKIP("gnome-keyring-daemon, dbus-daemon or dbus-send is not installed (scripts/setup)");
    QVERIFY(m_home.isValid());
    m_folder = m_home.filePath(u"config/kelvarion"_s);

    // Nothing may reach the real user's keyring or configuration.
    m_env = QProcessEnvironment::systemEnvironment();
    for (const char *dir : {"data", "config", "run"})
        QVERIFY(QDir().mkpath(m_home.filePath(QString::fromLatin1(dir))));
    QVERIFY(QFile::setPermissions(m_home.filePath(u"run"_s),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    m_env.insert(u"HOME"_s, m_home.path());
    m_env.insert(u"XDG_DATA_HOME"_s, m_home.filePath(u"data"_s));
    m_env.insert(u"XDG_CONFIG_HOME"_s, m_home.filePath(u"config"_s));
    m_env.insert(u"XDG_RUNTIME_DIR"_s, m_home.filePath(u"run"_s));
    m_env.insert(u"KELVARION_TEST_VAULT"_s, u"keychain"_s);
    // No prompt may wait for a user.
    m_env.remove(u"DISPLAY"_s);
    m_env.remove(u"WAYLAND_DISPLAY"_s);

    // A private session bus, as dbus-run-session makes one.
    m_bus.setProcessEnvironment(m_env);
    m_bus.start(busDaemon,
                {u"--session"_s, u"--nofork"_s, u"--nopidfile"_s, u"--print-address=1"_s});
    if (!m_bus.waitForStarted(10000))
        QSKIP(qPrintable(u"dbus-daemon does not start: "_s + m_bus.errorString()));
    while (!m_bus.canReadLine()) {
        if (!m_bus.waitForReadyRead(10000))
            QSKIP(qPrintable(u"dbus-daemon gives no address: "_s +
                             QString::fromLocal8Bit(m_bus.readAllStandardError())));
    }
    m_busAddress = QString::fromLatin1(m_bus.readLine().trimmed());
    m_env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, m_busAddress);

    m_keyring.setProcessEnvironment(m_env);
    m_keyring.start(keyringDaemon, {u"--foreground"_s, u"--unlock"_s, u"--components=secrets"_s});
    if (!m_keyring.waitForStarted(10000))
        QSKIP(qPrintable(u"gnome-keyring-daemon does not start: "_s + m_keyring.errorString()));
    // The password of the new login keyring, which --unlock creates unlocked.
    // Nothing here runs an event loop, so the write is pushed out by hand
    // before the channel closes.
    m_keyring.write("test-password");
    m_keyring.waitForBytesWritten(5000);
    m_keyring.closeWriteChannel();

    // Ready once it owns the Secret Service's name on the bus.
    QElapsedTimer waited;
    waited.start();
    ProcessRun answer;
    for (;;) {
        QProcess ask;
        ask.start(busSend,
                  {u"--bus="_s + m_busAddress, u"--print-reply"_s, u"--dest=org.freedesktop.DBus"_s,
                   u"/org/freedesktop/DBus"_s, u"org.freedesktop.DBus.NameHasOwner"_s,
                   u"string:org.freedesktop.secrets"_s});
        answer = finishRun(ask, 10000);
        if (answer.out.contains(u"boolean true"_s))
            break;
        if (m_keyring.state() == QProcess::NotRunning || waited.hasExpired(15000)) {
            QSKIP(qPrintable(u"gnome-keyring-daemon does not serve the secret service: "_s +
                             QString::fromLocal8Bit(m_keyring.readAllStandardError()) + u' ' +
                             answer.err));
        }
        QThread::msleep(100);
    }
}

void TestKeyStoreKeyring::cleanupTestCase()
{
    for (QProcess *process : {&m_keyring, &m_bus}) {
        if (process->state() == QProcess::NotRunning)
            continue;
        process->terminate();
        if (!process->waitForFinished(5000)) {
            process->kill();
            process->waitForFinished();
        }
    }
}

ProcessRun TestKeyStoreKeyring::helper(const QStringList &args, bool withBus)
{
    QProcessEnvironment env = m_env;
    if (!withBus)
        env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, kNoBus);
    QProcess process;
    process.setProcessEnvironment(env);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QStringLiteral(KEYSTORE_HELPER), QStringList{args.at(0), m_folder} + args.mid(1));
    return finishRun(process, 60000);
}

QByteArray TestKeyStoreKeyring::keysFile() const
{
    QFile file(inFolder(u"keys.ini"_s));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestKeyStoreKeyring::fileKeyMovesIntoTheKeyring()
{
    // Stored over SSH before the keyring was ever reached: the master key
    // lives in a file.
    const ProcessRun early = helper({u"store"_s, u"EARLY"_s, u"1"_s}, false);
    QVERIFY2(early.exitCode == 0, qPrintable(early.err));
    QVERIFY(QFile::exists(inFolder(u"master.key"_s)));

    // The desktop session reads it through the keyring, which takes the key over.
    const ProcessRun desktop = helper({u"list"_s});
    QVERIFY2(desktop.exitCode == 0, qPrintable(desktop.err));
    QVERIFY2(desktop.err.contains(u"key store protection: secret service"_s),
             qPrintable(desktop.err));
    QCOMPARE(desktop.out.split(u'\n', Qt::SkipEmptyParts), QStringList{u"EARLY-1 ok"_s});
    QVERIFY(!QFile::exists(inFolder(u"master.key"_s)));
    QVERIFY(QFile::exists(inFolder(u"master-key-in-secret-service"_s)));
}

void TestKeyStoreKeyring::storeReadBackRemove()
{
    const ProcessRun stored = helper({u"store"_s, u"KR"_s, u"2"_s});
    QVERIFY2(stored.exitCode == 0, qPrintable(stored.err));
    QVERIFY2(stored.err.contains(u"key store protection: secret service"_s),
             qPrintable(stored.err));

    const ProcessRun listed = helper({u"list"_s});
    QCOMPARE(listed.out.split(u'\n', Qt::SkipEmptyParts),
             (QStringList{u"EARLY-1 ok"_s, u"KR-1 ok"_s, u"KR-2 ok"_s}));

    const ProcessRun removed = helper({u"remove"_s, u"KR-1"_s});
    QVERIFY2(removed.exitCode == 0, qPrintable(removed.err));
    const ProcessRun after = helper({u"list"_s});
    QCOMPARE(after.out.split(u'\n', Qt::SkipEmptyParts),
             (QStringList{u"EARLY-1 ok"_s, u"KR-2 ok"_s}));
    // The keyring holds the master key; no copy of it lies beside the entries.
    QVERIFY(!QFile::exists(inFolder(u"master.key"_s)));
}

void TestKeyStoreKeyring::lockedWithoutTheBus()
{
    const QByteArray before = keysFile();
    QVERIFY(!before.isEmpty());

    const ProcessRun listed = helper({u"list"_s}, false);
    QCOMPARE(listed.exitCode, 3);
    QVERIFY2(listed.err.contains(u"The key store is locked"_s), qPrintable(listed.err));
    const ProcessRun stored = helper({u"store"_s, u"SSH"_s, u"1"_s}, false);
    QCOMPARE(stored.exitCode, 3);
    const ProcessRun removed = helper({u"remove"_s, u"KR-2"_s}, false);
    QCOMPARE(removed.exitCode, 3);

    // No second master key, nothing lost.
    QVERIFY(!QFile::exists(inFolder(u"master.key"_s)));
    QCOMPARE(keysFile(), before);
    const ProcessRun desktop = helper({u"list"_s});
    QCOMPARE(desktop.out.split(u'\n', Qt::SkipEmptyParts),
             (QStringList{u"EARLY-1 ok"_s, u"KR-2 ok"_s}));
}

QTEST_GUILESS_MAIN(TestKeyStoreKeyring)
#include "tst_keystore_keyring.moc"
