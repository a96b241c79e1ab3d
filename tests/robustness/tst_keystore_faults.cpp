// The key store when its files go wrong under it: a damaged keys.ini, one
// that cannot be read, a master key file anyone may read or cut short, and a
// disk that is full while the store writes. Each time the store (and
// kelvarion-cli over it) must start and work, treat the keys it cannot trust
// as absent, and keep every other entry; a store it cannot use at all is
// said to be so, never shown as empty.
//
// The full disk is a tiny tmpfs. The test runs in a mount namespace of its
// own (entered in main, before any thread starts; inside a user namespace
// when not run as root), so the mount is seen by nobody else.
#include "keystore.h"
#include "processrun.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

using namespace Qt::StringLiterals;
using testsupport::runTask;

namespace {

// Nobody: owns the folder when the unreadable file must be unreadable to
// the tool, which root would read anyway.
constexpr uid_t kOtherUser = 65534;
// Room for the master key and keys.ini with a few entries, and not much more.
constexpr int kTinyDiskKiB = 64;

QString &mountProblem()
{
    static QString problem;
    return problem;
}

bool writeProcFile(const char *path, const std::string &text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ::close(fd);
    return ok;
}

// Only a single-threaded process may enter a user namespace, hence main.
void enterPrivateMountNamespace()
{
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (uid != 0) {
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
            mountProblem() = u"no user namespace: "_s + QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        writeProcFile("/proc/self/setgroups", "deny");
        writeProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1");
        writeProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
    } else if (::unshare(CLONE_NEWNS) != 0) {
        mountProblem() = u"no mount namespace: "_s + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    // Mounts made here must not travel back to the machine's namespace.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        mountProblem() = u"cannot make mounts private: "_s + QString::fromLocal8Bit(std::strerror(errno));
}

bool isInitialUserNamespace()
{
    QFile map(u"/proc/self/uid_map"_s);
    return map.open(QIODevice::ReadOnly)
           && map.readAll().simplified() == QByteArrayLiteral("0 0 4294967295");
}

QByteArray sampleKey(char seed)
{
    QByteArray key(16, Qt::Uninitialized);
    for (int i = 0; i < key.size(); ++i)
        key[i] = char(seed + i * 29);
    return key;
}

const QStringList kSerials{u"GW-0001"_s, u"GW-0002"_s, u"GW-0003"_s};
const QString kNewSerial = u"GW-0004"_s;

QByteArray keyOf(const QString &serial)
{
    return sampleKey(char(serial.back().unicode()));
}

bool storeNow(KeyStore &store, const QString &serial)
{
    return runTask(store.storeKey(serial, keyOf(serial))).value_or(false);
}

// The serial numbers a fresh store over the folder loads, each checked to
// come back with its own key.
QStringList loadedSerials(const QString &folder)
{
    KeyStore store(folder, nullptr);
    if (!runTask(store.open()).value_or(false))
        return {u"(unusable)"_s};
    QStringList serials;
    for (const QString &serial : store.storedSerialNumbers()) {
        if (store.loadStoredKey(serial) == keyOf(serial))
            serials << serial;
        else
            serials << serial + u" (wrong key)"_s;
    }
    return serials;
}

void fillFolder(const QString &folder)
{
    KeyStore store(folder, nullptr);
    for (const QString &serial : kSerials)
        QVERIFY(storeNow(store, serial));
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &data)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(data), data.size());
}

// The line of keys.ini holding a serial number's entry.
qsizetype lineOf(const QByteArray &ini, const QString &serial)
{
    return ini.indexOf('\n' + serial.toLatin1() + '=') + 1;
}

// Fills the file system under folder until it refuses another byte.
void fillDisk(const QString &folder)
{
    QFile filler(QDir(folder).filePath(u"filler"_s));
    QVERIFY(filler.open(QIODevice::WriteOnly));
    const QByteArray chunk(1024, 'x');
    while (filler.write(chunk) == chunk.size() && filler.flush()) {
    }
    // Then every last byte.
    while (filler.write("x", 1) == 1 && filler.flush()) {
    }
}

using Cli = ProcessRun;

Cli runCli(const QString &configHome, const QStringList &args, bool asOtherUser = false)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"XDG_CONFIG_HOME"_s, configHome);
    // No session bus: the master key stays in the folder, and the tool never
    // reaches a real keyring.
    env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"unix:path=/nonexistent/kelvarion-test-bus"_s);
    process.setProcessEnvironment(env);
    process.setStandardInputFile(QProcess::nullDevice());
    const QString cli = QStringLiteral(KELVARION_CLI);
    if (asOtherUser) {
        const QString id = QString::number(kOtherUser);
        const QStringList drop{u"--reuid"_s, id, u"--regid"_s, id, u"--clear-groups"_s, u"--"_s, cli};
        process.start(u"setpriv"_s, drop + args);
    } else {
        process.start(cli, args);
    }
    return finishRun(process, 30000);
}

QStringList listedByCli(const QString &configHome, bool asOtherUser = false)
{
    const Cli run = runCli(configHome, {u"keys"_s, u"list"_s}, asOtherUser);
    if (run.exitCode != 0)
        return {u"(exit %1) "_s.arg(run.exitCode) + run.err};
    return run.out.split(u'\n', Qt::SkipEmptyParts);
}

// What every `keys` command must do on a store it cannot use: fail with the
// reason, print nothing on standard output.
void expectRefusal(const Cli &run, const QString &reason, const QStringList &command)
{
    const QString what = command.join(u' ') + u": "_s;
    QVERIFY2(run.exitCode == 1, qPrintable(what + u"exit %1, %2"_s.arg(run.exitCode).arg(run.err)));
    QVERIFY2(run.err.contains(reason), qPrintable(what + run.err));
    QVERIFY2(run.out.isEmpty(), qPrintable(what + run.out));
}

const QList<QStringList> kKeysCommands{{u"keys"_s, u"list"_s},
                                       {u"keys"_s, u"forget"_s, u"GW-0001"_s},
                                       {u"keys"_s, u"clear"_s, u"--yes"_s}};

enum class Unusable
{
    masterKeyCut,
    masterKeyLoose,
    masterKeyFolder,
    keysIniUnreadable,
};

enum class Damage
{
    junkLine,
    binaryLine,
    lineWithoutValue,
    cutInsideLastEntry,
    duplicateEntry,
    unclosedQuote,
    continuedLine,
};

} // namespace

class TestKeyStoreFaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void damagedFile_data();
    void damagedFile();
    void unusableStore_data();
    void unusableStore();
    void looseMasterKeyFile();
    void fullDisk();
    void fullDiskBeforeTheMasterKey();

private:
    void mountTinyDisk();

    std::unique_ptr<QTemporaryDir> m_home;
    QString m_folder; // $XDG_CONFIG_HOME/kelvarion, as the tool finds it
    bool m_mounted = false;
};

void TestKeyStoreFaults::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    m_folder = m_home->filePath(u"kelvarion"_s);
}

void TestKeyStoreFaults::mountTinyDisk()
{
    if (!mountProblem().isEmpty())
        QSKIP(qPrintable(u"no private mount for a tiny disk: "_s + mountProblem()));
    QVERIFY(QDir().mkpath(m_folder));
    const QByteArray options = "size=" + QByteArray::number(kTinyDiskKiB) + "k,mode=0700";
    if (::mount("kelvarion-full", QFile::encodeName(m_folder).constData(), "tmpfs", 0,
                options.constData()) != 0) {
        QSKIP(qPrintable(u"cannot mount a tmpfs: "_s + QString::fromLocal8Bit(std::strerror(errno))));
    }
    m_mounted = true;
}

void TestKeyStoreFaults::cleanup()
{
    if (std::exchange(m_mounted, false))
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    m_home.reset();
}

void TestKeyStoreFaults::damagedFile_data()
{
    QTest::addColumn<Damage>("damage");
    QTest::addColumn<QStringList>("kept"); // entries still loaded after the damage
    const QStringList all = kSerials;
    QTest::newRow("a line of junk") << Damage::junkLine << all;
    QTest::newRow("a line of binary bytes") << Damage::binaryLine << all;
    QTest::newRow("a key with no '='") << Damage::lineWithoutValue << all;
    QTest::newRow("file cut inside the last entry")
        << Damage::cutInsideLastEntry << QStringList{u"GW-0001"_s, u"GW-0002"_s};
    QTest::newRow("an entry twice, the second damaged")
        << Damage::duplicateEntry << QStringList{u"GW-0001"_s, u"GW-0003"_s};
    // The ini reader runs a quoted value, or a line ending in a backslash,
    // on into the lines after it.
    const QStringList withoutSecond{u"GW-0001"_s, u"GW-0003"_s};
    QTest::newRow("a value with an unclosed quote") << Damage::unclosedQuote << withoutSecond;
    QTest::newRow("a line ending in a backslash") << Damage::continuedLine << withoutSecond;
}

void TestKeyStoreFaults::damagedFile()
{
    QFETCH(Damage, damage);
    QFETCH(QStringList, kept);
    fillFolder(m_folder);
    const QString ini = QDir(m_folder).filePath(u"keys.ini"_s);
    QByteArray text = readAll(ini);
    const qsizetype second = lineOf(text, u"GW-0002"_s);
    QVERIFY(second > 0);
    switch (damage) {
    case Damage::junkLine:
        text.insert(second, "this line is not an entry at all\n");
        break;
    case Damage::binaryLine:
        text.insert(second, QByteArray("\x01\xff\xfe=\x80\x00\x7f\n", 8));
        break;
    case Damage::lineWithoutValue:
        text.insert(second, "GW-9999\n");
        break;
    case Damage::cutInsideLastEntry:
        text.chop(12);
        break;
    case Damage::duplicateEntry:
        text.append("GW-0002=v1:AAAA\n");
        break;
    case Damage::unclosedQuote:
        text.insert(second + qsizetype(strlen("GW-0002=")), '"');
        break;
    case Damage::continuedLine:
        text.insert(text.indexOf('\n', second), '\\');
        break;
    }
    writeAll(ini, text);

    QCOMPARE(listedByCli(m_home->path()), kept);

    // Writing goes on as before, once and again, and keeps what was there.
    // The store is the first in this process to read the damaged file, as
    // it is in a run of the program.
    {
        KeyStore store(m_folder, nullptr);
        QVERIFY(runTask(store.open()).value_or(false));
        QVERIFY(storeNow(store, kNewSerial));
        QVERIFY(storeNow(store, u"GW-0005"_s));
    }
    const QStringList grown = kept + QStringList{kNewSerial, u"GW-0005"_s};
    QCOMPARE(loadedSerials(m_folder), grown);
}

void TestKeyStoreFaults::unusableStore_data()
{
    QTest::addColumn<Unusable>("damage");
    QTest::addColumn<QString>("reason"); // part of what the tool says
    QTest::newRow("master key cut short") << Unusable::masterKeyCut << u"32-byte key"_s;
    QTest::newRow("master key anyone may read") << Unusable::masterKeyLoose << u"looser than 0600"_s;
    QTest::newRow("master key a folder") << Unusable::masterKeyFolder << u"not a regular file"_s;
    QTest::newRow("keys.ini unreadable") << Unusable::keysIniUnreadable << u"cannot be read"_s;
}

// Every `keys` command refuses with the reason, and nothing is written: a
// store that could not be read must not pass for an empty one.
void TestKeyStoreFaults::unusableStore()
{
    QFETCH(Unusable, damage);
    QFETCH(QString, reason);
    fillFolder(m_folder);
    const QString ini = QDir(m_folder).filePath(u"keys.ini"_s);
    const QString masterKey = QDir(m_folder).filePath(u"master.key"_s);
    const QByteArray before = readAll(ini);
    const QByteArray key = readAll(masterKey);
    bool asOtherUser = false;
    switch (damage) {
    case Unusable::masterKeyCut:
        writeAll(masterKey, key.first(20));
        break;
    case Unusable::masterKeyLoose:
        QVERIFY(QFile::setPermissions(masterKey, QFile::ReadOwner | QFile::WriteOwner
                                                     | QFile::ReadGroup | QFile::ReadOther));
        break;
    case Unusable::masterKeyFolder:
        QVERIFY(QFile::remove(masterKey));
        QVERIFY(QDir().mkdir(masterKey));
        break;
    case Unusable::keysIniUnreadable: {
        const bool root = ::geteuid() == 0;
        if (root && !isInitialUserNamespace())
            QSKIP("root of a user namespace reads every file and has no other user to become");
        if (root) {
            // Root reads any file; the tool runs as another user, who owns
            // the folder as this user would.
            for (const QString &path : {m_home->path(), m_folder, ini, masterKey}) {
                if (::chown(QFile::encodeName(path).constData(), kOtherUser, kOtherUser) != 0)
                    QSKIP(qPrintable(u"cannot hand the folder to another user: "_s
                                     + QString::fromLocal8Bit(std::strerror(errno))));
            }
            asOtherUser = true;
        }
        QVERIFY(QFile::setPermissions(ini, {}));
        if (!asOtherUser) {
            KeyStore store(m_folder, nullptr);
            QVERIFY(!runTask(store.open()).value_or(true));
            QVERIFY2(store.unusableReason().contains(reason), qPrintable(store.unusableReason()));
            QVERIFY(!storeNow(store, kNewSerial));
        }
        break;
    }
    }

    for (const QStringList &command : kKeysCommands) {
        expectRefusal(runCli(m_home->path(), command, asOtherUser), reason, command);
        if (QTest::currentTestFailed())
            return;
    }
    // Nothing was written over what could not be read.
    QVERIFY(QFile::setPermissions(ini, QFile::ReadOwner | QFile::WriteOwner));
    QCOMPARE(readAll(ini), before);
}

void TestKeyStoreFaults::looseMasterKeyFile()
{
    fillFolder(m_folder);
    const QString masterKey = QDir(m_folder).filePath(u"master.key"_s);
    const QString ini = QDir(m_folder).filePath(u"keys.ini"_s);
    const QByteArray before = readAll(ini);
    QVERIFY(QFile::setPermissions(masterKey, QFile::ReadOwner | QFile::WriteOwner
                                                 | QFile::ReadGroup | QFile::ReadOther));

    // A key anyone could have read protects nothing: no key is trusted, and
    // nothing is written under it.
    QCOMPARE(loadedSerials(m_folder), QStringList{u"(unusable)"_s});
    {
        KeyStore store(m_folder, nullptr);
        QVERIFY(!storeNow(store, kNewSerial));
        store.removeStoredKey(u"GW-0001"_s);
        store.clearStoredKeys();
    }
    QCOMPARE(readAll(ini), before);

    // Put right, every entry is back.
    QVERIFY(QFile::setPermissions(masterKey, QFile::ReadOwner | QFile::WriteOwner));
    QCOMPARE(loadedSerials(m_folder), kSerials);
}

void TestKeyStoreFaults::fullDisk()
{
    mountTinyDisk();
    fillFolder(m_folder);
    const QString ini = QDir(m_folder).filePath(u"keys.ini"_s);
    // A damaged line too: its read error must not hide the failed write.
    QByteArray text = readAll(ini);
    text.insert(lineOf(text, u"GW-0002"_s), "this line is not an entry at all\n");
    writeAll(ini, text);
    fillDisk(m_folder);

    // One store throughout, as one run of the program has.
    KeyStore store(m_folder, nullptr);
    QVERIFY(runTask(store.open()).value_or(false));
    QVERIFY2(!storeNow(store, kNewSerial), "a write to a full disk reported success");
    // The copy in memory is ahead of the file; this run still has the key.
    QCOMPARE(store.loadStoredKey(kNewSerial), std::optional<QByteArray>(keyOf(kNewSerial)));
    QCOMPARE(readAll(ini), text);
    QCOMPARE(listedByCli(m_home->path()), kSerials);

    // With room again, the next writes work.
    QVERIFY(QFile::remove(QDir(m_folder).filePath(u"filler"_s)));
    QVERIFY(storeNow(store, u"GW-0005"_s));
    QVERIFY(storeNow(store, kNewSerial));
    const QStringList grown = kSerials + QStringList{kNewSerial, u"GW-0005"_s};
    QCOMPARE(loadedSerials(m_folder), grown);
}

void TestKeyStoreFaults::fullDiskBeforeTheMasterKey()
{
    mountTinyDisk();
    fillDisk(m_folder);
    {
        KeyStore store(m_folder, nullptr);
        QVERIFY(!runTask(store.open()).value_or(true));
        QVERIFY(!storeNow(store, kNewSerial));
        QVERIFY(!store.loadStoredKey(kNewSerial));
    }
    expectRefusal(runCli(m_home->path(), kKeysCommands.first()), u"cannot be"_s,
                  kKeysCommands.first());
    // No half-made master key is left to be trusted later.
    QDir folder(m_folder);
    QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden), QStringList{u"filler"_s});
}

int main(int argc, char *argv[])
{
    enterPrivateMountNamespace();
    QCoreApplication app(argc, argv);
    TestKeyStoreFaults test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_keystore_faults.moc"
