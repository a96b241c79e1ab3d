// The controller behind the key prompt: converting the typed key, installing
// it, storing it when asked, and publishing only real changes of its state.
#include "aeskeycheckcontroller.h"
#include "keystore.h"
#include "testsupport.h"
#include "udpdevice.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace testsupport;

// QCOMPARE finds this overload through the argument's type and prints both states with it on
// failure. It stands outside the unnamed namespace, where that lookup would not see it. Qt Test
// frees the returned string.
char *toString(const AesKeyCheckState &state)
{
    return QTest::toString(textForm(state));
}

namespace {

// The values are passed by position, and the last two are both bool: "invalid" comes before
// "savePermanently", and the compiler would not notice a swap.
AesKeyCheckState stateWith(const QString &keyText, bool hexMode, AesKeyCheckStatus status,
                           bool invalid, bool savePermanently)
{
    return {keyText, hexMode, status, invalid, savePermanently};
}

} // namespace

// init() and cleanup() run around every test function and every data row, so each row starts with
// an empty store, a new controller and a device without a key.
class TestAesKeyCheckController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void checkKey_data();
    void checkKey();
    void savePermanently_data();
    void savePermanently();
    void storesIntoAStoreNotYetOpen();
    void publishesOnlyChanges();
    void typingClearsInvalid();

private:
    // Runs one check with the given settings and records what was published.
    bool check(const QString &text, bool hexMode, bool savePermanently);

    // Stands in for the user's configuration folder during the whole run; m_folder, by contrast,
    // is new for each row.
    QTemporaryDir m_config;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<KeyStore> m_store;
    std::unique_ptr<AesKeyCheckController> m_controller;
    std::shared_ptr<UdpDevice> m_device;
    // The states in the order they were signalled. Signal and receiver share a thread, so the list
    // is complete as soon as a controller call returns.
    QList<AesKeyCheckState> m_published;
};

// Runs once, before any store or controller exists, so that nothing looks up the real
// configuration folder first.
void TestAesKeyCheckController::initTestCase()
{
    QVERIFY(m_config.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
}

void TestAesKeyCheckController::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    m_store = std::make_unique<KeyStore>(m_folder->path(), nullptr);
    // Waits until the store is open, so the tests can read keys back at once. An opening that
    // yields no result fails here just like one that yields false.
    QCOMPARE(runTask(m_store->open()), std::optional(true));
    m_controller = std::make_unique<AesKeyCheckController>(*m_store);
    connect(m_controller.get(), &AesKeyCheckController::stateChanged, this,
            [this](const AesKeyCheckState &state) { m_published.append(state); });
    m_device = std::make_shared<UdpDevice>();
    m_device->deviceType = u"Acme-Box"_s;
    m_device->serialNumber = u"SN-42"_s;
    // The list belongs to the test object and outlives the controller, so states from the previous
    // row have to go.
    m_published.clear();
}

// Takes things down in reverse order of use: the controller works on the store, and the store on
// files in the folder.
void TestAesKeyCheckController::cleanup()
{
    m_controller.reset();
    m_store.reset();
    m_folder.reset();
    m_device.reset();
}

bool TestAesKeyCheckController::check(const QString &text, bool hexMode, bool savePermanently)
{
    m_controller->keyTextChanged(text);
    m_controller->hexModeChanged(hexMode);
    m_controller->savePermanentlyChanged(savePermanently);
    // Drops the states published by the three settings above, so that only those of the check
    // itself are counted.
    m_published.clear();
    // Passes the text from the controller's state rather than the parameter, as the prompt would,
    // so a text that never reached the state fails the check.
    return m_controller->checkKey(m_device, m_controller->state().keyText);
}

// In text mode the key is the MD5 of the UTF-8 text, always 16 bytes, so even an empty text is
// accepted. In hex mode only 32, 48 or 64 digits are, giving 16, 24 or 32 bytes.
void TestAesKeyCheckController::checkKey_data()
{
    QTest::addColumn<bool>("hexMode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("key"); // empty: the key is refused

    QTest::newRow("text, empty") << false << QString()
                                 << QByteArray::fromHex("d41d8cd98f00b204e9800998ecf8427e");
    QTest::newRow("text, abc") << false << u"abc"_s
                               << QByteArray::fromHex("900150983cd24fb0d6963f7d28e17f72");
    // Thirty-two times "a" is also valid hex, but the mode decides and not the look of the text:
    // it is hashed.
    QTest::newRow("text that looks like hex")
        << false << QString(32, u'a') << QByteArray::fromHex("5eca9bd3eb07c006cd43ae48dfde7fd3");
    // The bytes C3 9F are this letter in UTF-8; a Latin-1 conversion would hash the single byte
    // DF.
    QTest::newRow("text, non-ASCII")
        << false << u"\u00DF"_s << QCryptographicHash::hash("\xC3\x9F", QCryptographicHash::Md5);
    QTest::newRow("hex, 32 digits") << true << u"000102030405060708090A0B0C0D0E0f"_s
                                    << QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");
    QTest::newRow("hex, 48 digits") << true << QString(48, u'7') << QByteArray(24, char(0x77));
    QTest::newRow("hex, 64 digits") << true << QString(64, u'f') << QByteArray(32, char(0xFF));
    QTest::newRow("hex, 31 digits") << true << QString(31, u'a') << QByteArray();
    QTest::newRow("hex, 33 digits") << true << QString(33, u'a') << QByteArray();
    // An even count that makes 17 whole bytes, so it is refused for its length and not for a half
    // byte.
    QTest::newRow("hex, 34 digits") << true << QString(34, u'a') << QByteArray();
    QTest::newRow("hex, 30 digits") << true << QString(30, u'a') << QByteArray();
    QTest::newRow("hex, empty") << true << QString() << QByteArray();
    // The length of 32 is right, so only the last character can cause the refusal.
    QTest::newRow("hex, a letter beyond f") << true << QString(31, u'a') + u'g' << QByteArray();
    QTest::newRow("hex, typed as text before") << true << u"Passwort-123!"_s << QByteArray();
}

void TestAesKeyCheckController::checkKey()
{
    QFETCH(bool, hexMode);
    QFETCH(QString, text);
    QFETCH(QByteArray, key);

    const bool accepted = check(text, hexMode, false);
    QCOMPARE(accepted, !key.isEmpty());
    QVERIFY(!m_published.isEmpty());
    // The first state already shows the check under way, with the text kept and no error.
    QCOMPARE(m_published.first(),
             stateWith(text, hexMode, AesKeyCheckStatus::validating, false, false));
    QCOMPARE(m_published.last(), m_controller->state());
    // Exactly two states, the start and the outcome, with nothing in between.
    QCOMPARE(m_published.size(), 2);
    // Installing a key does not prove that it fits the device, so the flag stays off even for an
    // accepted key.
    QVERIFY(!m_device->keyVerified);

    if (accepted) {
        QCOMPARE(m_device->aesKey, std::optional(key));
        // The next prompt opens empty, in text mode, with saving ticked.
        QCOMPARE(m_controller->state(), AesKeyCheckState{});
    } else {
        // A refused text leaves the device without a key and stays in the prompt, marked invalid,
        // for correction.
        QCOMPARE(m_device->aesKey, std::nullopt);
        QCOMPARE(m_controller->state(),
                 stateWith(text, hexMode, AesKeyCheckStatus::idle, true, false));
    }
}

// storedBefore sets only the device's flag, while the store is empty in every row. The third row
// therefore shows that an unticked check turns the flag off again.
void TestAesKeyCheckController::savePermanently_data()
{
    QTest::addColumn<bool>("save");
    QTest::addColumn<bool>("storedBefore");

    QTest::newRow("ticked") << true << false;
    QTest::newRow("unticked") << false << false;
    QTest::newRow("unticked, key was stored") << false << true;
}

void TestAesKeyCheckController::savePermanently()
{
    QFETCH(bool, save);
    QFETCH(bool, storedBefore);
    m_device->keyStored = storedBefore;

    QVERIFY(check(u"secret"_s, false, save));
    const QByteArray key = QCryptographicHash::hash("secret", QCryptographicHash::Md5);
    QCOMPARE(m_device->aesKey, std::optional(key));
    QCOMPARE(m_device->keyStored, save);
    QCOMPARE(m_store->loadStoredKey(u"SN-42"_s), save ? std::optional(key) : std::nullopt);

    // A second store on the same folder sees only what reached the disk, not what the first holds
    // in memory.
    KeyStore reopened(m_folder->path(), nullptr);
    QCOMPARE(runTask(reopened.open()), std::optional(true));
    QCOMPARE(reopened.loadStoredKey(u"SN-42"_s), save ? std::optional(key) : std::nullopt);
    // allKeys() includes keys in groups, so no trace of the key may remain under any name. A file
    // that was never written passes as well.
    if (!save) {
        const QSettings file(reopened.filePath(), QSettings::IniFormat);
        QVERIFY(file.allKeys().isEmpty());
    }
}

// The key is accepted and marked as stored before the store is open. Nothing here calls open(), so
// the check has to set that off itself.
void TestAesKeyCheckController::storesIntoAStoreNotYetOpen()
{
    KeyStore closed(m_folder->path(), nullptr);
    AesKeyCheckController controller(closed);
    QVERIFY(controller.checkKey(m_device, u"secret"_s));
    QVERIFY(m_device->keyStored);
    // Runs the event loop until the store is open. The key is read right after, without another
    // wait, so it must be in place by then.
    QTRY_VERIFY_WITH_TIMEOUT(closed.isOpen(), 30000);
    const QByteArray key = QCryptographicHash::hash("secret", QCryptographicHash::Md5);
    QCOMPARE(closed.loadStoredKey(u"SN-42"_s), std::optional(key));
}

// Ten calls, four states: a repeated value, or one equal to the default such as
// hexModeChanged(false), publishes nothing, and neither does the second reset().
void TestAesKeyCheckController::publishesOnlyChanges()
{
    m_controller->keyTextChanged(u"abc"_s);
    m_controller->keyTextChanged(u"abc"_s);
    m_controller->hexModeChanged(false);
    m_controller->savePermanentlyChanged(true);
    m_controller->hexModeChanged(true);
    m_controller->hexModeChanged(true);
    m_controller->savePermanentlyChanged(false);
    m_controller->savePermanentlyChanged(false);
    m_controller->reset();
    m_controller->reset();

    const QList<AesKeyCheckState> expected = {
        stateWith(u"abc"_s, false, AesKeyCheckStatus::idle, false, true),
        stateWith(u"abc"_s, true, AesKeyCheckStatus::idle, false, true),
        stateWith(u"abc"_s, true, AesKeyCheckStatus::idle, false, false),
        AesKeyCheckState{},
    };
    QCOMPARE(m_published, expected);
    QCOMPARE(m_controller->state(), AesKeyCheckState{});
}

void TestAesKeyCheckController::typingClearsInvalid()
{
    QVERIFY(!check(QString(31, u'a'), true, true));
    QVERIFY(m_controller->state().invalid);

    // Pressing OK again on the same text publishes the same outcome again.
    m_published.clear();
    // Two states although the outcome is the same, because the first clears the error while the
    // check runs and the second sets it again.
    QVERIFY(!m_controller->checkKey(m_device, m_controller->state().keyText));
    QCOMPARE(m_published.size(), 2);
    QVERIFY(m_controller->state().invalid);

    m_published.clear();
    // The text is the same as before, but the call clears the error, which is a change and is
    // published. Without an error, repeating a text stays silent.
    m_controller->keyTextChanged(QString(31, u'a'));
    QCOMPARE(m_published,
             QList{stateWith(QString(31, u'a'), true, AesKeyCheckStatus::idle, false, true)});

    // One more digit makes 32, hence 16 bytes of AA. Saving is still ticked from the first check,
    // so the key is stored too.
    m_controller->keyTextChanged(QString(32, u'a'));
    QVERIFY(m_controller->checkKey(m_device, m_controller->state().keyText));
    QCOMPARE(m_device->aesKey, std::optional(QByteArray(16, char(0xAA))));
    QVERIFY(m_device->keyStored);
    QCOMPARE(m_controller->state(), AesKeyCheckState{});
}

// Provides an application object without a display; its event loop serves the waits in the tests.
QTEST_GUILESS_MAIN(TestAesKeyCheckController)
#include "tst_aeskeycheckcontroller.moc"
