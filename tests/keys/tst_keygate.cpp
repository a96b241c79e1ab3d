// The default keys from settings.ini, the default-key table, the key gate in
// front of every protected operation, and forgetting keys.
#include "defaultkeys.h"
#include "keygate.h"
#include "keystore.h"
#include "testsupport.h"
#include "udpdevice.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <QCoro/QCoroTimer>

using namespace Qt::StringLiterals;
using namespace testsupport;

namespace {

// Three different 16-byte keys, so that a comparison tells which one a device ended up with. The
// third is never offered as a default key and plays the part of a key the device got some other
// way.
const QByteArray kKeyA = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");
const QByteArray kKeyB = QByteArray::fromHex("f0e1d2c3b4a5968778695a4b3c2d1e0f");
const QByteArray kOtherKey = QByteArray::fromHex("55555555555555555555555555555555");

// A key that is not asked for stays an empty optional, which is how DefaultKeys says that it is
// not configured.
DefaultKeys keys(bool withA, bool withB)
{
    DefaultKeys result;
    if (withA)
        result.a = kKeyA;
    if (withB)
        result.b = kKeyB;
    return result;
}

// Answers like a dialog would: later, from the event loop.
QCoro::Task<bool> answerLater(bool answer)
{
    // The wait suspends the coroutine, so the caller has to await an answer that is not there yet;
    // returning at once would not test that.
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    co_return answer;
}

// The key as a comparable text: "none" or its hex digits.
QByteArray keyText(const std::optional<QByteArray> &key)
{
    // "none" contains letters that are not hex digits, so it cannot be mistaken for a key, and a
    // failed QCOMPARE prints readable text.
    return key ? key->toHex() : QByteArrayLiteral("none");
}

// settings.ini in the folder holding the text; none for an empty text.
bool writeSettings(const QTemporaryDir &folder, const QByteArray &text)
{
    if (text.isEmpty())
        return true;
    QFile file(folder.filePath(u"settings.ini"_s));
    // The QFile closes and flushes when it goes out of scope here, so the text is on disk before
    // the caller loads it.
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

} // namespace

class TestKeyGate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void loadDefaultKeys_data();
    void loadDefaultKeys();
    void unsetDefaultKeyIsNamed_data();
    void unsetDefaultKeyIsNamed();
    void defaultKeyFor_data();
    void defaultKeyFor();
    void ensureSecurityKey_data();
    void ensureSecurityKey();
    void forgetUnsavedKey_data();
    void forgetUnsavedKey();
    void resetStoredKeys();

private:
    QTemporaryDir m_config;
};

void TestKeyGate::initTestCase()
{
    // Runs once, before the first test. Code that looks up the configuration folder through
    // XDG_CONFIG_HOME then gets this temporary one instead of the user's own; being a member, it
    // lasts as long as the test object.
    QVERIFY(m_config.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
}

// A usable value is exactly 32 hex digits, that is 16 bytes, in either case. The two keys are
// judged apart from each other: in the "xyz" and "31 digits" rows a is refused and b still loads.
void TestKeyGate::loadDefaultKeys_data()
{
    QTest::addColumn<QByteArray>("settingsText"); // empty: no settings.ini at all
    QTest::addColumn<QByteArray>("a");            // empty: key A does not exist
    QTest::addColumn<QByteArray>("b");

    const QByteArray a = kKeyA.toHex();
    const QByteArray b = kKeyB.toHex();
    QTest::newRow("both") << "[defaultKeys]\na=" + a + "\nb=" + b + "\n" << kKeyA << kKeyB;
    QTest::newRow("upper-case digits") << "[defaultKeys]\na=" + a.toUpper() + "\n"
                                       << kKeyA << QByteArray();
    QTest::newRow("no file") << QByteArray() << QByteArray() << QByteArray();
    QTest::newRow("other settings only")
        << QByteArray("[window]\nwidth=3\n") << QByteArray() << QByteArray();
    QTest::newRow("b only") << "[defaultKeys]\nb=" + b + "\n" << QByteArray() << kKeyB;
    QTest::newRow("xyz") << "[defaultKeys]\na=xyz\nb=" + b + "\n" << QByteArray() << kKeyB;
    QTest::newRow("31 digits") << "[defaultKeys]\na=" + a.left(31) + "\nb=" + b + "\n"
                               << QByteArray() << kKeyB;
    QTest::newRow("33 digits") << "[defaultKeys]\na=" + a + "0\n" << QByteArray() << QByteArray();
    // 32 + 16 = 48 digits would make a well-formed 24-byte key, yet a default key of that length
    // is refused as well.
    QTest::newRow("48 digits") << "[defaultKeys]\na=" + a + a.left(16) + "\n"
                               << QByteArray() << QByteArray();
    // The length is right and one character is not a hex digit. QByteArray::fromHex skips such
    // characters instead of failing, so the digits need a check of their own.
    QTest::newRow("a g among 32") << "[defaultKeys]\na=" + a.left(31) + "g\n"
                                  << QByteArray() << QByteArray();
    QTest::newRow("empty value") << QByteArray("[defaultKeys]\na=\n") << QByteArray()
                                 << QByteArray();
    // An unquoted comma separates list items in the ini format of QSettings. The two halves hold
    // 16 + 16 = 32 digits, but they must not be joined into a key.
    QTest::newRow("a list") << "[defaultKeys]\na=" + a.left(16) + ", " + a.mid(16) + "\n"
                            << QByteArray() << QByteArray();
}

void TestKeyGate::loadDefaultKeys()
{
    QFETCH(QByteArray, settingsText);
    QFETCH(QByteArray, a);
    QFETCH(QByteArray, b);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(writeSettings(folder, settingsText));
    // Capturing has to begin before the load to catch its complaints. The loop at the end looks
    // for just the first 16 digits of key A, so that the cut and split values of the table would
    // be found too.
    DiagnosticCapture diagnostics;
    // The leading :: is needed: inside the class the plain name finds the test slot, which hides
    // the function under test. The other tests named after their function do the same.
    const DefaultKeys loaded = ::loadDefaultKeys(folder.path());
    QCOMPARE(keyText(loaded.a), a.isEmpty() ? QByteArrayLiteral("none") : a.toHex());
    QCOMPARE(keyText(loaded.b), b.isEmpty() ? QByteArrayLiteral("none") : b.toHex());
    // The settings are keys themselves: a complaint never quotes them.
    for (const QString &line : diagnostics.lines())
        QVERIFY2(!line.contains(QString::fromLatin1(kKeyA.toHex().left(16)), Qt::CaseInsensitive),
                 qPrintable(line));
}

void TestKeyGate::unsetDefaultKeyIsNamed_data()
{
    QTest::addColumn<QByteArray>("settingsText");
    QTest::addColumn<QString>("named"); // empty: no line
    const QByteArray a = kKeyA.toHex();
    QTest::newRow("no settings.ini") << QByteArray() << u"[defaultKeys] a= and b="_s;
    QTest::newRow("only a") << "[defaultKeys]\na=" + a + "\n" << u"[defaultKeys] b="_s;
    // The same digits serve for both keys, as this test asks whether a key is set and not which
    // one it is.
    QTest::newRow("both") << "[defaultKeys]\na=" + a + "\nb=" + a + "\n" << QString();
}

void TestKeyGate::unsetDefaultKeyIsNamed()
{
    QFETCH(QByteArray, settingsText);
    QFETCH(QString, named);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(writeSettings(folder, settingsText));
    DiagnosticCapture diagnostics;
    ::loadDefaultKeys(folder.path());
    QStringList lines = diagnostics.lines();
    // Other diagnostics may be captured as well; the test is about the lines that report an unset
    // key.
    lines.removeIf([](const QString &line) { return !line.contains(u"not configured"_s); });
    if (named.isEmpty()) {
        QVERIFY2(lines.isEmpty(), qPrintable(lines.join(u'\n')));
        return;
    }
    // Two unset keys share one line, as in the first row, which names both a= and b=.
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().contains(named), qPrintable(lines.first()));
    QVERIFY(lines.first().contains(folder.filePath(u"settings.ini"_s)));
}

// A type matches by how it begins, case included: Hub2 and Hub3 take key A, Tile and Bridge take
// key B, and a suffix such as "-PoE" changes nothing. "Orvu-Hub" is shorter than the prefixes and
// matches none of them.
void TestKeyGate::defaultKeyFor_data()
{
    QTest::addColumn<QString>("deviceType");
    QTest::addColumn<bool>("withA");
    QTest::addColumn<bool>("withB");
    QTest::addColumn<QByteArray>("expected"); // empty: none

    QTest::newRow("Orvu-Hub2") << u"Orvu-Hub2"_s << true << true << kKeyA;
    QTest::newRow("Orvu-Hub3 with suffix") << u"Orvu-Hub3-PoE"_s << true << true << kKeyA;
    QTest::newRow("Orvu-Tile") << u"Orvu-Tile"_s << true << true << kKeyB;
    QTest::newRow("Orvu-Bridge with suffix") << u"Orvu-Bridge-4"_s << true << true << kKeyB;
    QTest::newRow("Orvu-Hub1") << u"Orvu-Hub1"_s << true << true << QByteArray();
    QTest::newRow("prefix cut short") << u"Orvu-Hub"_s << true << true << QByteArray();
    QTest::newRow("other case") << u"orvu-hub2"_s << true << true << QByteArray();
    QTest::newRow("not at the start") << u"X-Orvu-Tile"_s << true << true << QByteArray();
    QTest::newRow("empty type") << QString() << true << true << QByteArray();
    // A missing key gives no key at all; the other default key does not step in for it.
    QTest::newRow("Hub2 without key A") << u"Orvu-Hub2"_s << false << true << QByteArray();
    QTest::newRow("Bridge without key B") << u"Orvu-Bridge"_s << true << false << QByteArray();
    QTest::newRow("Tile with only key B") << u"Orvu-Tile"_s << false << true << kKeyB;
}

void TestKeyGate::defaultKeyFor()
{
    QFETCH(QString, deviceType);
    QFETCH(bool, withA);
    QFETCH(bool, withB);
    QFETCH(QByteArray, expected);

    const auto key = ::defaultKeyFor(deviceType, keys(withA, withB));
    QCOMPARE(keyText(key), expected.isEmpty() ? QByteArrayLiteral("none") : expected.toHex());
}

// The rows show an order of decisions. A device without a configuration is refused. Then an active
// default key that is available for the type is installed, and the gate opens. Otherwise it opens
// if encryption is off or a verified key is present, and failing that the prompt decides. Where no
// prompt is expected, the answer is mostly set to the opposite of the result, so asking by mistake
// would show.
void TestKeyGate::ensureSecurityKey_data()
{
    QTest::addColumn<QString>("deviceType");
    QTest::addColumn<bool>("configured");
    QTest::addColumn<bool>("defaultKeyActive");
    QTest::addColumn<bool>("encryption");
    QTest::addColumn<QByteArray>("keyBefore"); // empty: none
    QTest::addColumn<bool>("verified");
    QTest::addColumn<bool>("withDefaultKeys");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("expectedResult");
    QTest::addColumn<bool>("expectPrompt");
    QTest::addColumn<QByteArray>("expectedKey"); // empty: none

    const QString hub3 = u"Orvu-Hub3"_s;
    const QString other = u"Acme-Box"_s;
    // clang-format off
    QTest::newRow("default key replaces a stored one")
        << hub3 << true << true << true << kOtherKey << true << true << false << true << false << kKeyA;
    // The default key is installed even though encryption is off: the type begins with
    // Orvu-Bridge, so it is key B.
    QTest::newRow("default key, encryption off")
        << u"Orvu-Bridge-2"_s << true << true << false << QByteArray() << false << true << false << true << false << kKeyB;
    QTest::newRow("default key inactive, encryption off")
        << hub3 << true << false << false << QByteArray() << false << true << false << true << false << QByteArray();
    // The refusal comes before anything else: both default keys are at hand and the answer would
    // be yes, yet no key is installed and nobody is asked.
    QTest::newRow("never configured")
        << u"Orvu-Bridge"_s << false << true << true << QByteArray() << false << true << true << false << false << QByteArray();
    QTest::newRow("verified key")
        << other << true << false << true << kOtherKey << true << true << false << true << false << kOtherKey;
    // Having a key is not enough while it is unverified. After OK the gate opens with the same
    // key, still marked unverified.
    QTest::newRow("key not verified, OK")
        << other << true << false << true << kOtherKey << false << true << true << true << true << kOtherKey;
    // The verified mark counts only together with a key; alone it does not spare the user the
    // question.
    QTest::newRow("verified without a key, OK")
        << other << true << false << true << QByteArray() << true << true << true << true << true << QByteArray();
    // The prompt's answer is the result, even though this prompt set no key on the device.
    QTest::newRow("no key, OK")
        << other << true << false << true << QByteArray() << false << true << true << true << true << QByteArray();
    QTest::newRow("no key, CANCEL")
        << other << true << false << true << QByteArray() << false << true << false << false << true << QByteArray();
    // Key A is configured for this type, but the device does not report its default key as active,
    // so the key is not tried.
    QTest::newRow("default key inactive, encryption on")
        << hub3 << true << false << true << QByteArray() << false << true << false << false << true << QByteArray();
    QTest::newRow("unknown type, default key active")
        << other << true << true << true << QByteArray() << false << true << true << true << true << QByteArray();
    // The device says that its default key is active, but settings.ini gave none. That is no
    // failure in itself: the gate goes on to the encryption, the present key and then the prompt,
    // as this row and the next two show.
    QTest::newRow("default key missing from settings")
        << hub3 << true << true << true << QByteArray() << false << false << true << true << true << QByteArray();
    QTest::newRow("default key missing, encryption off")
        << hub3 << true << true << false << QByteArray() << false << false << false << true << false << QByteArray();
    QTest::newRow("default key missing, verified key")
        << hub3 << true << true << true << kOtherKey << true << false << false << true << false << kOtherKey;
    // clang-format on
}

void TestKeyGate::ensureSecurityKey()
{
    QFETCH(QString, deviceType);
    QFETCH(bool, configured);
    QFETCH(bool, defaultKeyActive);
    QFETCH(bool, encryption);
    QFETCH(QByteArray, keyBefore);
    QFETCH(bool, verified);
    QFETCH(bool, withDefaultKeys);
    QFETCH(bool, answer);
    QFETCH(bool, expectedResult);
    QFETCH(bool, expectPrompt);
    QFETCH(QByteArray, expectedKey);

    auto device = std::make_shared<UdpDevice>();
    device->deviceType = deviceType;
    device->serialNumber = u"SN-1"_s;
    // The configuration is an optional; leaving it empty is what "never configured" means to the
    // gate.
    if (configured) {
        device->configuration.emplace();
        device->configuration->defaultKeyActive = defaultKeyActive;
        device->configuration->networkEncryption = encryption;
    }
    if (!keyBefore.isEmpty())
        device->aesKey = keyBefore;
    device->keyVerified = verified;
    // A key present beforehand counts as one from the store, so the check at the end can tell
    // whether the gate touched this mark.
    device->keyStored = !keyBefore.isEmpty();

    std::shared_ptr<UdpDevice> prompted;
    // The lambda is no coroutine itself. It passes the answer by value to answerLater(), whose
    // frame keeps its own copy, so nothing captured is needed after the suspension.
    const KeyPrompt prompt = [&prompted, answer](std::shared_ptr<UdpDevice> asked) {
        prompted = asked;
        return answerLater(answer);
    };
    const auto result = runTask(
        ::ensureSecurityKey(device, withDefaultKeys ? keys(true, true) : DefaultKeys{}, prompt));
    QVERIFY(result.has_value());
    QCOMPARE(*result, expectedResult);
    // The pointer stays null unless the prompt was called, so it records whether the user was
    // asked and, in the next check, about which device.
    QCOMPARE(prompted != nullptr, expectPrompt);
    if (expectPrompt)
        QCOMPARE(prompted, device);
    QCOMPARE(keyText(device->aesKey),
             expectedKey.isEmpty() ? QByteArrayLiteral("none") : expectedKey.toHex());
    // The gate installs keys but never vouches for them or stores them.
    QCOMPARE(device->keyVerified, verified);
    QCOMPARE(device->keyStored, !keyBefore.isEmpty());
}

// The key goes only if there is one and it is not stored, and the verified mark goes with it. In
// the other rows both stay as they were; in the last one the mark remains set although there is no
// key.
void TestKeyGate::forgetUnsavedKey_data()
{
    QTest::addColumn<bool>("hasKey");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<bool>("verified");
    QTest::addColumn<bool>("keyKept");
    QTest::addColumn<bool>("verifiedAfter");

    QTest::newRow("unsaved, verified") << true << false << true << false << false;
    QTest::newRow("unsaved, unverified") << true << false << false << false << false;
    QTest::newRow("stored") << true << true << true << true << true;
    QTest::newRow("stored, unverified") << true << true << false << true << false;
    QTest::newRow("no key") << false << false << true << false << true;
}

void TestKeyGate::forgetUnsavedKey()
{
    QFETCH(bool, hasKey);
    QFETCH(bool, stored);
    QFETCH(bool, verified);
    QFETCH(bool, keyKept);
    QFETCH(bool, verifiedAfter);

    UdpDevice device;
    if (hasKey)
        device.aesKey = kOtherKey;
    device.keyStored = stored;
    device.keyVerified = verified;
    ::forgetUnsavedKey(device);
    QCOMPARE(device.aesKey.has_value(), keyKept);
    QCOMPARE(device.keyVerified, verifiedAfter);
    // Forgetting reads the stored mark to decide and leaves it unchanged.
    QCOMPARE(device.keyStored, stored);
}

// The store holds SN-1 and SN-9, the list SN-1 and SN-2. SN-9 has no device, so its removal shows
// that the whole store is emptied and not just the entries of listed devices; SN-2 shows that an
// unsaved key is dropped from its device too.
void TestKeyGate::resetStoredKeys()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // No vault is passed, so the test does not depend on the platform's secret service.
    KeyStore store(folder.path(), nullptr);
    QCOMPARE(runTask(store.storeKey(u"SN-1"_s, kKeyA)), std::optional(true));
    QCOMPARE(runTask(store.storeKey(u"SN-9"_s, kKeyB)), std::optional(true));

    DeviceList devices;
    for (const bool stored : {true, false}) {
        auto device = std::make_shared<UdpDevice>();
        device->serialNumber = stored ? u"SN-1"_s : u"SN-2"_s;
        device->aesKey = stored ? kKeyA : kOtherKey;
        device->keyVerified = true;
        device->keyStored = stored;
        devices.append(device);
    }
    // A list may hold null entries, and the reset has to pass over them without a crash.
    devices.append(nullptr);

    ::resetStoredKeys(store, devices);
    QCOMPARE(store.loadStoredKey(u"SN-1"_s), std::nullopt);
    QCOMPARE(store.loadStoredKey(u"SN-9"_s), std::nullopt);
    for (const auto &device : std::as_const(devices)) {
        if (!device)
            continue;
        QCOMPARE(device->aesKey, std::nullopt);
        QVERIFY(!device->keyVerified);
        // The reset clears the key and its verified mark but leaves keyStored as set above: true
        // for SN-1, false for SN-2.
        QCOMPARE(device->keyStored, device->serialNumber == u"SN-1"_s);
    }
    // A second store over the same folder reads from disk, which shows that the removal was
    // written and did not just change the first store's memory.
    KeyStore reopened(folder.path(), nullptr);
    QCOMPARE(runTask(reopened.open()), std::optional(true));
    QCOMPARE(reopened.loadStoredKey(u"SN-1"_s), std::nullopt);
    QCOMPARE(reopened.loadStoredKey(u"SN-9"_s), std::nullopt);
}

QTEST_GUILESS_MAIN(TestKeyGate)
#include "tst_keygate.moc"
