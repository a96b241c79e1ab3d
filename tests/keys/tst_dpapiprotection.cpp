// The Windows key store protection (DPAPI), run under Wine on the build
// machine: entries open again for the same serial number only, carry no key
// bytes in the clear, and damaged entries are refused with a reason. Then
// the key store itself on top of it, as kelvarion-cli uses it.
#include "keyprotection_windows.h"
#include "keystore.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace testsupport;

namespace {

// Each byte is 37 more than the last, modulo 256: 0x80, 0xa5, 0xca, 0xef, 0x14 and so on. As 37 is
// odd, no byte repeats within 256, which makes the key a distinctive pattern to search for in a
// blob.
QByteArray sampleKey(int size)
{
    QByteArray key(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        key[i] = char(0x80 + i * 37);
    return key;
}

} // namespace

class TestDpapiProtection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTrip_data();
    void roundTrip();
    void entryIsBoundToTheSerialNumber();
    void damagedEntries_data();
    void damagedEntries();
    void storeKeepsKeysAcrossRuns();
};

void TestDpapiProtection::roundTrip_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("AES-128") << 16;
    QTest::newRow("AES-192") << 24;
    QTest::newRow("AES-256") << 32;
}

void TestDpapiProtection::roundTrip()
{
    QFETCH(int, size);
    const DpapiKeyProtection protection;
    const QByteArray key = sampleKey(size);
    const auto entry = protection.protect(key, u"HUB3-000101"_s);
    QVERIFY(entry);
    QVERIFY(entry->startsWith(u"d1:"_s));
    // mid(3) drops the "d1:" prefix. The search has to run on the decoded bytes, because base64
    // text would not show a key that lies in the blob unchanged.
    const QByteArray blob = QByteArray::fromBase64(entry->mid(3).toLatin1());
    QVERIFY2(!blob.contains(key), "the DPAPI blob holds the key in the clear");

    QString problem;
    const auto opened = protection.unprotect(*entry, u"HUB3-000101"_s, &problem);
    QVERIFY2(opened, qPrintable(problem));
    QCOMPARE(*opened, key);
}

void TestDpapiProtection::entryIsBoundToTheSerialNumber()
{
    const DpapiKeyProtection protection;
    const auto entry = protection.protect(sampleKey(16), u"HUB3-000101"_s);
    QVERIFY(entry);
    QString problem;
    // The entry is intact and the user is the same, so the different serial number is the one
    // thing that can make it fail to open.
    QVERIFY(!protection.unprotect(*entry, u"TILE-000203"_s, &problem));
    QCOMPARE(problem, u"does not open for this user and serial number"_s);
}

void TestDpapiProtection::damagedEntries_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("problem");
    QTest::newRow("unknown prefix") << u"prefix"_s << u"not in a known form"_s;
    QTest::newRow("bad base64") << u"base64"_s << u"damaged encoding"_s;
    QTest::newRow("nothing after the prefix") << u"empty"_s << u"damaged encoding"_s;
    QTest::newRow("flipped blob byte") << u"flip"_s << u"does not open for this user and serial number"_s;
    QTest::newRow("truncated blob") << u"truncate"_s << u"does not open for this user and serial number"_s;
}

// Each row starts from a good entry and damages it in one way, so the reported problem can be put
// down to that damage. The blob decoded here is needed by the last two cases alone.
void TestDpapiProtection::damagedEntries()
{
    QFETCH(QString, damage);
    QFETCH(QString, problem);
    const DpapiKeyProtection protection;
    const auto entry = protection.protect(sampleKey(32), u"HUB3-000101"_s);
    QVERIFY(entry);
    QByteArray blob = QByteArray::fromBase64(entry->mid(3).toLatin1());

    QString damaged;
    if (damage == u"prefix") {
        damaged = u"x1:"_s + entry->mid(3);
    } else if (damage == u"base64") {
        // The asterisks and the space are outside the base64 alphabet.
        damaged = u"d1:*not base64*"_s;
    } else if (damage == u"empty") {
        damaged = u"d1:"_s;
    } else if (damage == u"flip") {
        // One bit changes, eight bytes before the end. Length and base64 stay valid, so the entry
        // gets past the decoding and has to be refused when the blob is opened.
        blob[blob.size() - 8] = char(blob.at(blob.size() - 8) ^ 0x01);
        damaged = u"d1:"_s + QString::fromLatin1(blob.toBase64());
    } else {
        // Half the blob goes, rounded down: 201 bytes would leave 101. The rest is encoded again,
        // so here too the base64 itself is valid.
        blob.chop(blob.size() / 2);
        damaged = u"d1:"_s + QString::fromLatin1(blob.toBase64());
    }
    QString reported;
    QVERIFY(!protection.unprotect(damaged, u"HUB3-000101"_s, &reported));
    QCOMPARE(reported, problem);
}

void TestDpapiProtection::storeKeepsKeysAcrossRuns()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QByteArray key = sampleKey(16);
    {
        // The block ends this store's life before the file is read, so the checks below see what
        // reached the disk and the later store cannot draw on this one's memory.
        KeyStore store(folder.path(), platformSecretVault());
        QVERIFY(runTask(store.storeKey(u"HUB3-000101"_s, key)).value_or(false));
    }
    QFile file(QDir(folder.path()).filePath(u"keys.ini"_s));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY(text.contains("d1:"));
    // In a text file a key in the clear would most likely stand as hex digits or base64, so both
    // spellings are looked for.
    QVERIFY(!text.contains(key.toHex()) && !text.contains(key.toBase64()));

    KeyStore later(folder.path(), platformSecretVault());
    QVERIFY(runTask(later.open()).value_or(false));
    QCOMPARE(later.loadStoredKey(u"HUB3-000101"_s), std::optional<QByteArray>(key));
}

QTEST_GUILESS_MAIN(TestDpapiProtection)
#include "tst_dpapiprotection.moc"
