// The key store: protected entries, the unprotected legacy form, damaged
// entries, the master key file's permissions, and the store before it opens.
#include "keyprotection.h"
#include "keyprotection_keychain.h"
#include "keystore.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace testsupport;

namespace {

// Bytes with both signs and the edges of the signed range.
QByteArray sampleKey(int size, char seed = 0x11)
{
    // Allocated without clearing, which is fine because the loop sets each byte. The size must be
    // at least 1, since the first and last bytes are written unconditionally below.
    QByteArray key(size, Qt::Uninitialized);
    // The sum wraps at 256 when narrowed to char: with the default seed 0x11 the bytes at 1, 2 and
    // 3 are 0x36, 0x5B and 0x80.
    for (int i = 0; i < size; ++i)
        key[i] = char(seed + i * 37);
    // Read as signed values these two are -128 and -1. They are the same whatever the seed, so two
    // sample keys of one length differ only in the bytes between them.
    key[0] = char(0x80);
    key[size - 1] = char(0xFF);
    return key;
}

// Builds the element texts of the legacy form, one decimal number per byte. Going through qint8
// makes the result independent of whether plain char is signed: 0x80 gives "-128" and 0xFF gives
// "-1".
QStringList signedDecimals(const QByteArray &key)
{
    QStringList texts;
    for (const char byte : key)
        texts.append(QString::number(qint8(byte)));
    return texts;
}

// A file that cannot be opened gives the same empty result as an empty file. A check that some
// text is absent therefore needs another check that the file had content.
QByteArray fileText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Returns -1 when stat fails, which equals no real mode, so a missing file fails a comparison with
// 0600. The mask drops the file type and keeps the permission, set-id and sticky bits. A symbolic
// link is followed, so the target's mode is reported.
int permissionBits(const QString &path)
{
    struct stat status = {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return -1;
    return int(status.st_mode & 07777);
}

QString masterKeyPath(const QString &folder)
{
    return QDir(folder).filePath(u"master.key"_s);
}

// Runs the task to its end and turns a run without a result into false, so callers see one plain
// success flag. The store need not be open: storeKey opens it, which is why many tests below skip
// openNow.
bool storeNow(KeyStore &store, const QString &serialNumber, const QByteArray &key)
{
    return runTask(store.storeKey(serialNumber, key)).value_or(false);
}

// False covers both a refused open and a task that gave no result. A test that must tell these
// apart calls runTask itself, as realKeychainWithoutSessionBus does.
bool openNow(KeyStore &store)
{
    return runTask(store.open()).value_or(false);
}

// Raw access to keys.ini, bypassing the store.
void writeRawEntry(const QString &folder, const QString &entryKey, const QVariant &value)
{
    // QSettings writes pending changes when it is destroyed, so the value is on disk when this
    // function returns and a store created afterwards reads it.
    QSettings file(QDir(folder).filePath(u"keys.ini"_s), QSettings::IniFormat);
    file.setValue(entryKey, value);
}

// The variant is invalid when the entry is missing. Its type also tells the two forms apart: a
// comma-separated value in the INI file reads back as a string list, a protected entry as a single
// string.
QVariant readRawEntry(const QString &folder, const QString &entryKey)
{
    QSettings file(QDir(folder).filePath(u"keys.ini"_s), QSettings::IniFormat);
    return file.value(entryKey);
}

// Ways to spoil the file between two runs of the store. damagedEntries_data gives each value its
// own row, and the switch in damagedEntries applies it; a new value needs an addition in both
// places.
enum class Damage
{
    badBase64,
    flippedTagByte,
    flippedCipherByte,
    movedToAnotherSerial,
    truncated,
    unknownPrefix,
    emptyText,
    legacyOutOfRange,
    legacyNotANumber,
    legacyWrongLength,
    // Unlike the values before it, this one leaves keys.ini alone and makes both stored entries
    // unreadable.
    otherMasterKey,
};

} // namespace

// Needed for the types to travel through test data columns and QFETCH. The macro specialises a
// template and has to stand at global scope, hence its place after the anonymous namespace.
Q_DECLARE_METATYPE(Damage)
Q_DECLARE_METATYPE(testsupport::FakeVault::Mode)

class TestKeyStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test recognises these three by name. initTestCase runs once before the tests, while init
    // and cleanup surround each test function and, for data-driven tests, each single row, so no
    // row sees files left by another.
    void initTestCase();
    void init();
    void cleanup();

    void defaultFolderFollowsXdgConfigHome();
    // A slot whose name ends in _data fills the table for the slot of the same name without the
    // suffix, which then runs once per row.
    void roundTrip_data();
    void roundTrip();
    void fileHoldsNoKeyInTheClear();
    void legacyEntries_data();
    void legacyEntries();
    void damagedEntries_data();
    void damagedEntries();
    void masterKeyFile_data();
    void masterKeyFile();
    void protectionChoice_data();
    void protectionChoice();
    void secretServiceTakesOverFileKey();
    void lateSecretServiceAgreesWithFile();
    void otherKeyInFileIsLeftAlone();
    void lockedWhileTheServiceIsAway_data();
    void lockedWhileTheServiceIsAway();
    void serialNumbersKeepTheirCase();
    void realKeychainWithoutSessionBus();
    void nothingHappensBeforeOpen();
    void callsDuringOpenWaitForIt();
    void removeAndClear();
    void refusesKeysOfOtherLengths_data();
    void refusesKeysOfOtherLengths();

private:
    // Lives as long as the test object, because the environment variables set in initTestCase
    // point into it.
    QTemporaryDir m_config;
    // Held by pointer so that it can be replaced for each row; destroying a QTemporaryDir deletes
    // the folder with its contents.
    std::unique_ptr<QTemporaryDir> m_folder;
    QString folder() const { return m_folder->path(); }
};

void TestKeyStore::initTestCase()
{
    QVERIFY(m_config.isValid());
    // Nothing here may reach the real user's configuration or keyring.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
    // Nothing creates this socket, so a connection to the bus fails. Merely unsetting the variable
    // would not be enough, as D-Bus clients can then find the user's bus by other means.
    qputenv("DBUS_SESSION_BUS_ADDRESS",
            "unix:path=" + QFile::encodeName(m_config.filePath(u"no-bus"_s)));
}

void TestKeyStore::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
}

void TestKeyStore::cleanup()
{
    // Stores are local to the test functions and already destroyed here, so none of them can still
    // write into the folder being deleted.
    m_folder.reset();
}

void TestKeyStore::defaultFolderFollowsXdgConfigHome()
{
    // Depends on initTestCase having set XDG_CONFIG_HOME; otherwise the result would lie in the
    // real user's configuration.
    QCOMPARE(KeyStore::defaultFolder(), m_config.filePath(u"kelvarion"_s));
}

void TestKeyStore::roundTrip_data()
{
    QTest::addColumn<QString>("serialNumber");
    QTest::addColumn<QByteArray>("key");

    // These three rows cover the accepted key lengths. Most later rows keep 16 bytes and vary the
    // serial number, using characters that mean something to an INI file, to QSettings groups or
    // to the escaping of entry keys.
    QTest::newRow("plain, 16 bytes") << u"KV-000123"_s << sampleKey(16);
    QTest::newRow("plain, 24 bytes") << u"KV-000124"_s << sampleKey(24);
    QTest::newRow("plain, 32 bytes") << u"KV-000125"_s << sampleKey(32);
    QTest::newRow("slash") << u"A/B//C/"_s << sampleKey(16);
    QTest::newRow("leading slash") << u"/root"_s << sampleKey(16);
    QTest::newRow("backslash") << u"A\\B\\\\"_s << sampleKey(16);
    QTest::newRow("equals and semicolon") << u"a=b;c#d"_s << sampleKey(16);
    QTest::newRow("brackets and quotes") << u"[x] \"y\" 'z'"_s << sampleKey(16);
    QTest::newRow("spaces around") << u"  SN 42  "_s << sampleKey(16);
    QTest::newRow("percent") << u"100%"_s << sampleKey(16);
    // This serial number must come back letter for letter. If '%' itself were not escaped,
    // decoding would turn it into a slash, a backslash and a percent sign.
    QTest::newRow("looks escaped") << u"%2F%5c%25"_s << sampleKey(16);
    QTest::newRow("lone percent") << u"%"_s << sampleKey(16);
    // QSettings does not accept an empty key, so entryKeyFor has to map the empty serial number to
    // something that is not empty.
    QTest::newRow("empty") << QString() << sampleKey(16);
    // QSettings uses the name General for the section of keys without a group, so a serial number
    // of that name could collide with it.
    QTest::newRow("General") << u"General"_s << sampleKey(16);
    QTest::newRow("non-ASCII") << u"Gerät-ß-Ü-\u00e9"_s << sampleKey(16);
    QTest::newRow("beyond Latin-1") << u"\u4e32\u53f7-\U0001F511"_s << sampleKey(32);
    QTest::newRow("control characters") << u"a\tb\nc"_s << sampleKey(16);
}

void TestKeyStore::roundTrip()
{
    QFETCH(QString, serialNumber);
    QFETCH(QByteArray, key);

    // The two conversions must be exact inverses, or a serial number listed from the file would
    // not be the one that was stored.
    QCOMPARE(KeyStore::serialNumberFor(KeyStore::entryKeyFor(serialNumber)), serialNumber);
    {
        // The inner scope ends this store before the next one opens, so the second can only know
        // what reached the disk. With no vault, the master key comes from the file in the same
        // folder.
        KeyStore store(folder(), nullptr);
        QVERIFY(storeNow(store, serialNumber, key));
        QCOMPARE(store.loadStoredKey(serialNumber), key);
        // A second entry shows that neighbouring serial numbers neither overwrite nor disturb the
        // one under test.
        QVERIFY(storeNow(store, u"neighbour"_s, sampleKey(16, 0x22)));
    }
    KeyStore reopened(folder(), nullptr);
    QVERIFY(openNow(reopened));
    QCOMPARE(reopened.loadStoredKey(serialNumber), key);
    QCOMPARE(reopened.loadStoredKey(u"neighbour"_s), sampleKey(16, 0x22));
}

void TestKeyStore::fileHoldsNoKeyInTheClear()
{
    const QByteArray key = sampleKey(32, 0x5a);
    // Created before the store, so that messages from opening and storing are captured as well.
    DiagnosticCapture diagnostics;
    {
        KeyStore store(folder(), nullptr);
        QVERIFY(storeNow(store, u"SN-1"_s, key));
    }
    const QByteArray text = fileText(QDir(folder()).filePath(u"keys.ini"_s));
    // Guards the checks below: on an unreadable or empty file they would all pass without proving
    // anything.
    QVERIFY(text.contains("SN-1"));

    // Covers the raw bytes, hexadecimal in both cases, both Base64 alphabets and the signed
    // decimals. The decimals appear with and without a space after the comma, since QSettings
    // writes lists with one.
    const QList<QByteArray> forms = {
        key,
        key.toHex(),
        key.toHex().toUpper(),
        key.toBase64(),
        key.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals),
        signedDecimals(key).join(u", "_s).toLatin1(),
        signedDecimals(key).join(u',').toLatin1(),
        // Also no run of it: the first half in any of the plain forms.
        key.left(16).toHex(),
        key.left(16).toBase64(QByteArray::OmitTrailingEquals),
    };
    for (const QByteArray &form : forms)
        QVERIFY2(!text.contains(form), form.constData());

    const QByteArray masterKey = fileText(masterKeyPath(folder()));
    // The file holds the 32 key bytes as they are, with no header or encoding, and other tests
    // rely on that when they replace or compare it.
    QCOMPARE(masterKey.size(), 32);
    QVERIFY(!text.contains(masterKey.toHex()));
    QVERIFY(!text.contains(masterKey.toBase64(QByteArray::OmitTrailingEquals)));
    QVERIFY(diagnostics.neverShows(key));
    QVERIFY(diagnostics.neverShows(masterKey));
    QCOMPARE(permissionBits(QDir(folder()).filePath(u"keys.ini"_s)), 0600);
}

void TestKeyStore::legacyEntries_data()
{
    QTest::addColumn<QString>("rawEntryKey");
    QTest::addColumn<QString>("serialNumber");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QByteArray>("key");

    // Each "16" stands for the byte 0x10, and "-128" at index 3 for 0x80, so the expected key is
    // 0x10 throughout except for its fourth byte.
    QStringList texts(16, u"16"_s);
    texts[3] = u"-128"_s;
    QByteArray key(16, char(0x10));
    key[3] = char(0x80);
    QTest::newRow("-128 in the fourth place") << u"SN-7"_s << u"SN-7"_s << texts << key;

    // The outer values of this row: "-1" must become 0xFF and "127" must become 0x7F, with zero
    // bytes between them.
    texts = QStringList(24, u"0"_s);
    texts[0] = u"-1"_s;
    texts[23] = u"127"_s;
    key = QByteArray(24, char(0));
    key[0] = char(0xFF);
    key[23] = char(0x7F);
    QTest::newRow("-1 and 127, 24 bytes") << u"SN-8"_s << u"SN-8"_s << texts << key;

    const QByteArray sample = sampleKey(32);
    QTest::newRow("32 bytes") << u"SN-9"_s << u"SN-9"_s << signedDecimals(sample) << sample;
    // Written before '%' was escaped: a '%' that starts no known escape is literal.
    QTest::newRow("percent in the raw key")
        << u"A%B"_s << u"A%B"_s << signedDecimals(sample) << sample;
}

void TestKeyStore::legacyEntries()
{
    QFETCH(QString, rawEntryKey);
    QFETCH(QString, serialNumber);
    QFETCH(QStringList, texts);
    QFETCH(QByteArray, key);

    // The string list goes into the INI file as comma-separated numbers, which is the legacy form.
    // No master key exists yet, so the store has to create one while opening.
    writeRawEntry(folder(), rawEntryKey, texts);
    {
        KeyStore store(folder(), nullptr);
        QVERIFY(openNow(store));
        QCOMPARE(store.loadStoredKey(serialNumber), key);
    }
    // Read once, then kept protected like every other entry.
    const QByteArray text = fileText(QDir(folder()).filePath(u"keys.ini"_s));
    QVERIFY(!text.contains(signedDecimals(key).join(u", "_s).toLatin1()));
    // A string instead of a list shows that the entry was rewritten on disk and not merely
    // converted in memory.
    QCOMPARE(readRawEntry(folder(), KeyStore::entryKeyFor(serialNumber)).typeId(),
             QMetaType::QString);
    // Where escaping changes the entry key, the converted entry lands under a new name, and the
    // old one has to go or the readable key would stay in the file.
    if (rawEntryKey != KeyStore::entryKeyFor(serialNumber))
        QVERIFY(!readRawEntry(folder(), rawEntryKey).isValid());

    // The first store read the legacy form; this one has to get the same key from the protected
    // form.
    KeyStore reopened(folder(), nullptr);
    QVERIFY(openNow(reopened));
    QCOMPARE(reopened.loadStoredKey(serialNumber), key);
}

void TestKeyStore::damagedEntries_data()
{
    QTest::addColumn<Damage>("damage");
    QTest::newRow("bad base64") << Damage::badBase64;
    QTest::newRow("flipped tag byte") << Damage::flippedTagByte;
    QTest::newRow("flipped cipher byte") << Damage::flippedCipherByte;
    QTest::newRow("moved to another serial") << Damage::movedToAnotherSerial;
    QTest::newRow("truncated") << Damage::truncated;
    QTest::newRow("unknown prefix") << Damage::unknownPrefix;
    QTest::newRow("empty text") << Damage::emptyText;
    QTest::newRow("legacy 200") << Damage::legacyOutOfRange;
    QTest::newRow("legacy abc") << Damage::legacyNotANumber;
    QTest::newRow("legacy 15 bytes") << Damage::legacyWrongLength;
    QTest::newRow("other master key") << Damage::otherMasterKey;
}

// Stores two keys, spoils the file in one way, then opens a new store. Damage must cost only the
// entries it touches: the store still opens, the lost serial number is named in a diagnostic, and
// a new key can be stored in its place.
void TestKeyStore::damagedEntries()
{
    QFETCH(Damage, damage);
    const QString damaged = u"SN-damaged"_s;
    const QString intact = u"SN-intact"_s;
    const QByteArray damagedKey = sampleKey(16, 0x33);
    const QByteArray intactKey = sampleKey(16, 0x44);
    {
        KeyStore store(folder(), nullptr);
        QVERIFY(storeNow(store, damaged, damagedKey));
        QVERIFY(storeNow(store, intact, intactKey));
    }
    // Raw access by serial number works here because these names contain nothing that needs
    // escaping.
    const QString entry = readRawEntry(folder(), damaged).toString();
    QVERIFY(entry.startsWith(u"v1:"_s));
    // The prefix "v1:" is three characters long; what follows is the Base64 text of the protected
    // bytes.
    const QByteArray blob = QByteArray::fromBase64(entry.mid(3).toLatin1());
    const auto withBlob = [](const QByteArray &bytes) {
        return QString(u"v1:"_s + QString::fromLatin1(bytes.toBase64()));
    };
    // Changes a single bit in a copy, so blob stays intact and the result keeps its length and
    // valid encoding.
    const auto flipped = [&blob](qsizetype at) {
        QByteArray copy = blob;
        copy[at] = char(copy[at] ^ 0x01);
        return copy;
    };

    // Cleared in the two cases where the entry of the second serial number is lost as well.
    bool intactSurvives = true;
    switch (damage) {
    case Damage::badBase64:
        // Neither '*' nor '!' belongs to the Base64 alphabet. The prefix is correct, so the entry
        // cannot be turned away for that.
        writeRawEntry(folder(), damaged, u"v1:not*base64!"_s);
        break;
    case Damage::flippedTagByte:
        // The last byte belongs to the authentication tag, so the encrypted bytes themselves are
        // unchanged in this case.
        writeRawEntry(folder(), damaged, withBlob(flipped(blob.size() - 1)));
        break;
    case Damage::flippedCipherByte:
        // Index 12 is the thirteenth byte, past the first twelve, and hits the encrypted data
        // instead of the tag.
        writeRawEntry(folder(), damaged, withBlob(flipped(12)));
        break;
    case Damage::movedToAnotherSerial: {
        // The intact serial's slot gets the other serial's valid entry.
        writeRawEntry(folder(), intact, entry);
        // The entry is unaltered and made with the right master key; only its place is wrong. It
        // must still be refused, which requires the protection to be bound to the serial number.
        // The source entry is removed below, so this is a move and not a copy.
        intactSurvives = false;
        QSettings(QDir(folder()).filePath(u"keys.ini"_s), QSettings::IniFormat).remove(damaged);
        break;
    }
    case Damage::truncated:
        // The shortened bytes are encoded again, so the text is valid Base64 and only its content
        // is incomplete.
        writeRawEntry(folder(), damaged, withBlob(blob.left(20)));
        break;
    case Damage::unknownPrefix:
        // Everything after the prefix is still the valid entry, so the prefix alone has to cause
        // the refusal.
        writeRawEntry(folder(), damaged, QString(u"v9:"_s + entry.mid(3)));
        break;
    case Damage::emptyText:
        writeRawEntry(folder(), damaged, QString());
        break;
    case Damage::legacyOutOfRange: {
        QStringList texts = signedDecimals(damagedKey);
        // 200 would fit an unsigned byte but exceeds 127, the largest signed one. It must be
        // refused and not wrapped to -56.
        texts[5] = u"200"_s;
        writeRawEntry(folder(), damaged, texts);
        break;
    }
    case Damage::legacyNotANumber: {
        QStringList texts = signedDecimals(damagedKey);
        texts[5] = u"abc"_s;
        writeRawEntry(folder(), damaged, texts);
        break;
    }
    case Damage::legacyWrongLength:
        // Dropping the first number leaves 15, each of them in range, so only the count is wrong.
        writeRawEntry(folder(), damaged, signedDecimals(damagedKey).mid(1));
        break;
    case Damage::otherMasterKey: {
        QFile file(masterKeyPath(folder()));
        // Truncating an existing file keeps its permissions, and the new content has the required
        // 32 bytes. The store therefore accepts the file and fails only when it reads the entries.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(sampleKey(32, 0x66));
        file.close();
        intactSurvives = false;
        break;
    }
    }

    DiagnosticCapture diagnostics;
    KeyStore store(folder(), nullptr);
    // Opening succeeds in each of these cases, since a bad entry is skipped and does not make the
    // store unusable.
    QVERIFY(openNow(store));
    // In the moved case the second serial number holds the foreign entry, so that is the one
    // expected to be missing.
    const QString lost = damage == Damage::movedToAnotherSerial ? intact : damaged;
    QCOMPARE(store.loadStoredKey(lost), std::nullopt);
    QVERIFY2(diagnostics.anyContains(u"serial number %1 ignored"_s.arg(lost)),
             qPrintable(diagnostics.lines().join(u'\n')));
    if (intactSurvives)
        QCOMPARE(store.loadStoredKey(intact), intactKey);
    QVERIFY(diagnostics.neverShows(damagedKey));
    QVERIFY(diagnostics.neverShows(intactKey));

    // A new key for the damaged serial number replaces what was there.
    QVERIFY(storeNow(store, lost, damagedKey));
    // Reads the replacement back from disk, which also shows that it was protected with the master
    // key now in force.
    KeyStore reopened(folder(), nullptr);
    QVERIFY(openNow(reopened));
    QCOMPARE(reopened.loadStoredKey(lost), damagedKey);
}

void TestKeyStore::masterKeyFile_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("symlink");
    QTest::addColumn<bool>("accepted");

    // Modes are octal. Reading by the owner is enough, so 0400 passes, while each row with a read
    // or write bit for group or others is refused.
    QTest::newRow("0600") << 0600 << 32 << false << true;
    QTest::newRow("0400") << 0400 << 32 << false << true;
    QTest::newRow("0644") << 0644 << 32 << false << false;
    QTest::newRow("0640") << 0640 << 32 << false << false;
    QTest::newRow("0604") << 0604 << 32 << false << false;
    QTest::newRow("0620") << 0620 << 32 << false << false;
    QTest::newRow("0602") << 0602 << 32 << false << false;
    // The mode is right in these two rows, so the length alone decides.
    QTest::newRow("31 bytes") << 0600 << 31 << false << false;
    QTest::newRow("33 bytes") << 0600 << 33 << false << false;
    // The target would be accepted under its own name; only the link in its place is refused.
    QTest::newRow("symbolic link to a 0600 file") << 0600 << 32 << true << false;
}

void TestKeyStore::masterKeyFile()
{
    QFETCH(int, mode);
    QFETCH(int, size);
    QFETCH(bool, symlink);
    QFETCH(bool, accepted);

    const QByteArray key = sampleKey(16);
    {
        KeyStore store(folder(), nullptr);
        QVERIFY(storeNow(store, u"SN-1"_s, key));
    }
    const QString path = masterKeyPath(folder());
    QByteArray masterKey = fileText(path);
    if (size != masterKey.size()) {
        // Cuts the key to 31 bytes or pads it with 'x' to 33. The last argument permits the
        // cutting; without it a longer array would come back unchanged.
        masterKey = masterKey.leftJustified(size, 'x', true);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(masterKey);
    }
    if (symlink) {
        const QString elsewhere = QDir(folder()).filePath(u"elsewhere.key"_s);
        QVERIFY(QFile::rename(path, elsewhere));
        QVERIFY(QFile::link(elsewhere, path));
    } else {
        // Runs after any rewriting, when the file above has been closed. The link case skips it
        // and keeps the mode the store gave the file.
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
    }

    DiagnosticCapture diagnostics;
    KeyStore store(folder(), nullptr);
    // The flag from the data row decides all of these checks: the open result, the state, exactly
    // one of the two diagnostics, and whether the stored key can be read.
    QCOMPARE(openNow(store), accepted);
    QCOMPARE(store.isOpen(), accepted);
    QCOMPARE(diagnostics.anyContains(u"key store unusable"_s), !accepted);
    QCOMPARE(diagnostics.anyContains(u"key store protection: owner-only file"_s), accepted);
    QCOMPARE(store.loadStoredKey(u"SN-1"_s), accepted ? std::optional(key) : std::nullopt);
    QVERIFY(diagnostics.neverShows(masterKey));
    if (accepted)
        return;

    // Refused means refused: nothing is written, and the file is left alone.
    QVERIFY(!storeNow(store, u"SN-2"_s, key));
    QCOMPARE(store.loadStoredKey(u"SN-2"_s), std::nullopt);
    // Looks into the file itself, because a store that is not open returns nothing even if an
    // entry had been written.
    QVERIFY(!readRawEntry(folder(), u"SN-2"_s).isValid());
    // A refused master key must not be replaced by a new one, since the entries made with it would
    // then be lost.
    QCOMPARE(fileText(path), masterKey);
}

void TestKeyStore::protectionChoice_data()
{
    QTest::addColumn<bool>("withVault");
    QTest::addColumn<FakeVault::Mode>("mode");
    QTest::addColumn<QString>("protection");

    QTest::newRow("working service") << true << FakeVault::Mode::working << u"secret service"_s;
    QTest::newRow("no service") << true << FakeVault::Mode::unavailable << u"owner-only file"_s;
    QTest::newRow("service that keeps nothing")
        << true << FakeVault::Mode::forgetsWrites << u"owner-only file"_s;
    // The mode has no effect in this row, as no vault is created.
    QTest::newRow("no vault at all")
        << false << FakeVault::Mode::unavailable << u"owner-only file"_s;
}

void TestKeyStore::protectionChoice()
{
    QFETCH(bool, withVault);
    QFETCH(FakeVault::Mode, mode);
    QFETCH(QString, protection);

    // Plays the service's lasting memory. It outlives the vaults, so two vaults on one shelf
    // behave like the same service in two runs of the program.
    const auto shelf = std::make_shared<FakeVault::Shelf>();
    // Makes a new vault per call, or a null pointer for the row without one. The stated return
    // type lets both results convert to the interface pointer.
    const auto vault = [&]() -> std::shared_ptr<SecretVault> {
        return withVault ? std::make_shared<FakeVault>(mode, shelf) : nullptr;
    };
    const QByteArray key = sampleKey(24);
    {
        DiagnosticCapture diagnostics;
        KeyStore store(folder(), vault());
        QVERIFY(storeNow(store, u"SN-1"_s, key));
        QVERIFY(diagnostics.anyContains(u"key store protection: "_s + protection));
        QVERIFY(diagnostics.neverShows(key));
    }
    const bool inService = protection == u"secret service"_s;
    // The master key lives in one place only: a file exists exactly when the service was not
    // chosen.
    QCOMPARE(QFile::exists(masterKeyPath(folder())), !inService);
    if (inService) {
        QCOMPARE(shelf->size(), 1);
        QCOMPARE(shelf->cbegin()->size(), 32);
    }

    KeyStore reopened(folder(), vault());
    QVERIFY(openNow(reopened));
    QCOMPARE(reopened.loadStoredKey(u"SN-1"_s), key);
}

void TestKeyStore::secretServiceTakesOverFileKey()
{
    const QByteArray key = sampleKey(16);
    {
        KeyStore store(folder(), nullptr);
        QVERIFY(storeNow(store, u"SN-1"_s, key));
    }
    // Read in advance, because the next store is expected to delete the file.
    const QByteArray fileKey = fileText(masterKeyPath(folder()));
    const auto shelf = std::make_shared<FakeVault::Shelf>();
    DiagnosticCapture diagnostics;
    KeyStore store(folder(), std::make_shared<FakeVault>(FakeVault::Mode::working, shelf));
    QVERIFY(openNow(store));
    QVERIFY(diagnostics.anyContains(u"key store protection: secret service"_s));
    QCOMPARE(store.loadStoredKey(u"SN-1"_s), key);
    // The service must receive the existing key and not a fresh one, or the entries already in
    // keys.ini could no longer be read.
    QCOMPARE(shelf->value(u"key-store-master-key"_s), fileKey);
    // The service holds it now; a copy in a file would be one too many.
    QVERIFY(!QFile::exists(masterKeyPath(folder())));
    QVERIFY(diagnostics.neverShows(fileKey));
}

void TestKeyStore::lateSecretServiceAgreesWithFile()
{
    // This run gives up on the service and uses the file; the service still
    // got the same key, so the next run, which finds it there, reads on.
    const auto shelf = std::make_shared<FakeVault::Shelf>();
    const QByteArray key = sampleKey(32);
    {
        DiagnosticCapture diagnostics;
        KeyStore store(folder(),
                       std::make_shared<FakeVault>(FakeVault::Mode::writesTooLate, shelf));
        QVERIFY(storeNow(store, u"SN-1"_s, key));
        QVERIFY(diagnostics.anyContains(u"key store protection: owner-only file"_s));
    }
    // Compared before the second store opens, as taking over the key may remove the file.
    QCOMPARE(shelf->value(u"key-store-master-key"_s), fileText(masterKeyPath(folder())));

    DiagnosticCapture diagnostics;
    KeyStore store(folder(), std::make_shared<FakeVault>(FakeVault::Mode::working, shelf));
    QVERIFY(openNow(store));
    QVERIFY(diagnostics.anyContains(u"key store protection: secret service"_s));
    QCOMPARE(store.loadStoredKey(u"SN-1"_s), key);
}

void TestKeyStore::otherKeyInFileIsLeftAlone()
{
    // Entries may have been made under the file's key by a version that knew
    // no better; removing it would make them unreadable for good.
    const auto shelf = std::make_shared<FakeVault::Shelf>();
    {
        KeyStore store(folder(), std::make_shared<FakeVault>(FakeVault::Mode::working, shelf));
        QVERIFY(storeNow(store, u"SN-1"_s, sampleKey(16)));
    }
    const QByteArray otherKey = sampleKey(32, 0x77);
    {
        QFile file(masterKeyPath(folder()));
        // NewOnly fails if the file exists, so this also confirms that the first store left none.
        // Owner-only permissions keep the file's mode from influencing the outcome.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        file.write(otherKey);
    }
    DiagnosticCapture diagnostics;
    KeyStore store(folder(), std::make_shared<FakeVault>(FakeVault::Mode::working, shelf));
    QVERIFY(openNow(store));
    QCOMPARE(store.loadStoredKey(u"SN-1"_s), sampleKey(16));
    // The contrast to secretServiceTakesOverFileKey: there the file matched the service's key and
    // was removed, here it differs and has to stay byte for byte.
    QCOMPARE(fileText(masterKeyPath(folder())), otherKey);
    QVERIFY(diagnostics.anyContains(u"left in place"_s));
}

void TestKeyStore::lockedWhileTheServiceIsAway_data()
{
    QTest::addColumn<bool>("withVault");
    QTest::newRow("service not answering") << true;
    QTest::newRow("no service at all") << false;
}

// An unavailable service normally means falling back to a file, as protectionChoice shows for an
// empty folder. Here entries already exist under the service's key, so a new file key could not
// read them and the store locks instead.
void TestKeyStore::lockedWhileTheServiceIsAway()
{
    QFETCH(bool, withVault);
    const auto shelf = std::make_shared<FakeVault::Shelf>();
    {
        KeyStore store(folder(), std::make_shared<FakeVault>(FakeVault::Mode::working, shelf));
        QVERIFY(storeNow(store, u"SN-1"_s, sampleKey(16, 1)));
        QVERIFY(storeNow(store, u"SN-2"_s, sampleKey(16, 2)));
        QVERIFY(!store.isLocked());
        QVERIFY(store.lockedReason().isEmpty());
    }
    const QString ini = QDir(folder()).filePath(u"keys.ini"_s);
    // A copy of the whole file, so that the comparison after the locked run notices any change at
    // all, not just a missing entry.
    const QByteArray before = fileText(ini);
    {
        // The command-line tool over SSH: no session bus, so no service.
        DiagnosticCapture diagnostics;
        KeyStore store(folder(),
                       withVault ? std::make_shared<FakeVault>(FakeVault::Mode::unavailable, shelf)
                                 : nullptr);
        QVERIFY(!openNow(store));
        QVERIFY(store.isLocked());
        QVERIFY2(store.lockedReason().contains(u"locked"_s), qPrintable(store.lockedReason()));
        QVERIFY(store.lockedReason().contains(u"secret service"_s));
        QVERIFY(diagnostics.anyContains(u"key store locked"_s));
        QCOMPARE(store.loadStoredKey(u"SN-1"_s), std::nullopt);

        // Nothing written under a second master key, nothing removed.
        QVERIFY(!storeNow(store, u"SN-3"_s, sampleKey(16, 3)));
        QVERIFY(!storeNow(store, u"SN-1"_s, sampleKey(16, 4)));
        // Removals return nothing; lastRemovalWritten is how a caller learns that the file was not
        // changed.
        store.removeStoredKey(u"SN-2"_s);
        QVERIFY(!store.lastRemovalWritten());
        store.clearStoredKeys();
        QVERIFY(!store.lastRemovalWritten());
    }
    QVERIFY(!QFile::exists(masterKeyPath(folder())));
    QCOMPARE(fileText(ini), before);

    // Back in the desktop session, every entry opens.
    KeyStore store(folder(), std::make_shared<FakeVault>(FakeVault::Mode::working, shelf));
    QVERIFY(openNow(store));
    QVERIFY(!store.isLocked());
    QCOMPARE(store.loadStoredKey(u"SN-1"_s), sampleKey(16, 1));
    QCOMPARE(store.loadStoredKey(u"SN-2"_s), sampleKey(16, 2));
}

void TestKeyStore::serialNumbersKeepTheirCase()
{
    {
        // Three serial numbers that differ only in case. If case were folded anywhere, they would
        // share an entry, and removing one would take the others with it.
        KeyStore store(folder(), nullptr);
        QVERIFY(storeNow(store, u"ab12"_s, sampleKey(16, 1)));
        QVERIFY(storeNow(store, u"AB12"_s, sampleKey(16, 2)));
        QVERIFY(storeNow(store, u"Ab12"_s, sampleKey(16, 3)));
        store.removeStoredKey(u"Ab12"_s);
    }
    KeyStore store(folder(), nullptr);
    QVERIFY(openNow(store));
    // The expected order is by character code, in which capital letters come before small ones.
    QCOMPARE(store.storedSerialNumbers(), (QStringList{u"AB12"_s, u"ab12"_s}));
    QCOMPARE(store.loadStoredKey(u"ab12"_s), sampleKey(16, 1));
    QCOMPARE(store.loadStoredKey(u"AB12"_s), sampleKey(16, 2));
}

void TestKeyStore::realKeychainWithoutSessionBus()
{
    // initTestCase pointed the session bus at nothing, so QtKeychain must give
    // up (or time out) and the owner-only file takes over.
    DiagnosticCapture diagnostics;
    KeyStore store(folder(),
                   std::make_shared<QtKeychainVault>(u"Kelvarion-test"_s, std::chrono::seconds(3)));
    // The outer limit of 30 seconds is far above the vault's 3, leaving room for the vault to give
    // up and the file to be set up before the test stops waiting.
    const auto opened = runTask(store.open(), std::chrono::seconds(30));
    // Checked apart from the value, so that a run that never finished is not mistaken for a
    // refused open.
    QVERIFY(opened.has_value());
    QVERIFY(*opened);
    QVERIFY(diagnostics.anyContains(u"key store protection: owner-only file"_s));
    QCOMPARE(permissionBits(masterKeyPath(folder())), 0600);
}

void TestKeyStore::nothingHappensBeforeOpen()
{
    const QByteArray key = sampleKey(16);
    {
        KeyStore store(folder(), nullptr);
        QVERIFY(storeNow(store, u"SN-1"_s, key));
    }
    KeyStore store(folder(), nullptr);
    QVERIFY(!store.isOpen());
    QCOMPARE(store.loadStoredKey(u"SN-1"_s), std::nullopt);
    // Neither call may be remembered and carried out later; SN-1 still loading after the open
    // below proves it.
    store.removeStoredKey(u"SN-1"_s);
    store.clearStoredKeys();

    // storeKey opens the store itself.
    QVERIFY(storeNow(store, u"SN-2"_s, sampleKey(16, 0x22)));
    QVERIFY(store.isOpen());
    QCOMPARE(store.loadStoredKey(u"SN-1"_s), key);
    QCOMPARE(store.loadStoredKey(u"SN-2"_s), sampleKey(16, 0x22));
}

void TestKeyStore::callsDuringOpenWaitForIt()
{
    const auto shelf = std::make_shared<FakeVault::Shelf>();
    const QByteArray key = sampleKey(16);
    {
        KeyStore store(folder(), std::make_shared<FakeVault>(FakeVault::Mode::working, shelf));
        QVERIFY(storeNow(store, u"SN-1"_s, key));
    }

    // Holds back the vault's answer until release is called, which keeps the store in its opening
    // state for as long as the checks need.
    Gate gate;
    KeyStore store(folder(), std::make_shared<FakeVault>(FakeVault::Mode::working, shelf, &gate));
    QList<bool> finished;
    connect(&store, &KeyStore::openFinished, this,
            [&finished](bool usable) { finished.append(usable); });
    // Three overlapping calls that all depend on the same opening; none of them can complete
    // before the gate is released.
    auto opening = store.open();
    auto storing = store.storeKey(u"SN-2"_s, sampleKey(16, 0x22));
    auto secondOpen = store.open();

    // Still opening: as if empty, and removals are no-ops.
    QVERIFY(!store.isOpen());
    QCOMPARE(store.loadStoredKey(u"SN-1"_s), std::nullopt);
    store.removeStoredKey(u"SN-1"_s);
    store.clearStoredKeys();

    gate.release();
    QCOMPARE(runTask(std::move(opening)), std::optional(true));
    QCOMPARE(runTask(std::move(storing)), std::optional(true));
    QCOMPARE(runTask(std::move(secondOpen)), std::optional(true));
    // One signal for two calls to open and one to storeKey shows that they shared a single
    // opening.
    QCOMPARE(finished, QList<bool>{true});
    // Also proves that the removals made while opening were dropped and not queued.
    QCOMPARE(store.loadStoredKey(u"SN-1"_s), key);
    QCOMPARE(store.loadStoredKey(u"SN-2"_s), sampleKey(16, 0x22));
}

void TestKeyStore::removeAndClear()
{
    KeyStore store(folder(), nullptr);
    QVERIFY(storeNow(store, u"SN-1"_s, sampleKey(16, 1)));
    // The slash makes this entry key differ from the serial number, so removal and clearing have
    // to use the same escaping as storing.
    QVERIFY(storeNow(store, u"SN/2"_s, sampleKey(16, 2)));
    QVERIFY(storeNow(store, u"SN-3"_s, sampleKey(16, 3)));

    store.removeStoredKey(u"SN-1"_s);
    store.removeStoredKey(u"never stored"_s);
    QCOMPARE(store.loadStoredKey(u"SN-1"_s), std::nullopt);
    QCOMPARE(store.loadStoredKey(u"SN/2"_s), sampleKey(16, 2));
    {
        // The first store is still alive here, so its removal must have reached the disk already
        // and not wait for its destruction.
        KeyStore reopened(folder(), nullptr);
        QVERIFY(openNow(reopened));
        QCOMPARE(reopened.loadStoredKey(u"SN-1"_s), std::nullopt);
        QCOMPARE(reopened.loadStoredKey(u"SN/2"_s), sampleKey(16, 2));
        QCOMPARE(reopened.loadStoredKey(u"SN-3"_s), sampleKey(16, 3));
    }

    store.clearStoredKeys();
    QCOMPARE(store.loadStoredKey(u"SN/2"_s), std::nullopt);
    QCOMPARE(store.loadStoredKey(u"SN-3"_s), std::nullopt);
    KeyStore reopened(folder(), nullptr);
    QVERIFY(openNow(reopened));
    QCOMPARE(reopened.loadStoredKey(u"SN/2"_s), std::nullopt);
    QCOMPARE(reopened.loadStoredKey(u"SN-3"_s), std::nullopt);
    const QSettings file(QDir(folder()).filePath(u"keys.ini"_s), QSettings::IniFormat);
    // Loading nothing could also mean that unreadable entries remain, so the file itself is
    // checked for leftovers.
    QVERIFY(file.allKeys().isEmpty());
}

void TestKeyStore::refusesKeysOfOtherLengths_data()
{
    QTest::addColumn<int>("size");
    // Lengths next to the accepted 16, 24 and 32, and the empty key.
    QTest::newRow("empty") << 0;
    QTest::newRow("15 bytes") << 15;
    QTest::newRow("17 bytes") << 17;
    QTest::newRow("33 bytes") << 33;
}

void TestKeyStore::refusesKeysOfOtherLengths()
{
    QFETCH(int, size);
    KeyStore store(folder(), nullptr);
    // False here comes from the length: the folder is new, and the same call with an accepted
    // length succeeds in other tests.
    QVERIFY(!storeNow(store, u"SN-1"_s, QByteArray(size, 'k')));
    QCOMPARE(store.loadStoredKey(u"SN-1"_s), std::nullopt);
}

// Provides a main function with a QCoreApplication, so the asynchronous tasks have an application
// object and no display is needed.
QTEST_GUILESS_MAIN(TestKeyStore)
#include "tst_keystore.moc"
