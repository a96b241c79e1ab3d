// Keys from user input: the MD5 text form and the hexadecimal form.
#include "hexcodec.h"
#include "protocolerror.h"
#include "securitykey.h"

#include <QCryptographicHash>
#include <QTest>

using namespace Qt::StringLiterals;

class TestSecurityKey : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void textKeyIsMd5_data();
    void textKeyIsMd5();
    void hexKey_data();
    void hexKey();
    void strictHexNamesTheFault_data();
    void strictHexNamesTheFault();
};

void TestSecurityKey::textKeyIsMd5_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("digest");
    // RFC 1321, appendix A.5.
    QTest::newRow("empty") << QString() << QByteArray("d41d8cd98f00b204e9800998ecf8427e");
    QTest::newRow("a") << u"a"_s << QByteArray("0cc175b9c0f1b6a831c399e269772661");
    QTest::newRow("abc") << u"abc"_s << QByteArray("900150983cd24fb0d6963f7d28e17f72");
    QTest::newRow("message digest") << u"message digest"_s
                                    << QByteArray("f96b697d7cb7938d525a2f31aaf161d0");
    QTest::newRow("alphabet") << u"abcdefghijklmnopqrstuvwxyz"_s
                              << QByteArray("c3fcd3d76192e4007dfb496cca67e13b");
    QTest::newRow("alphanumeric")
        << u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"_s
        << QByteArray("d174ab98d277d9f5a5611c2c9f419d9f");
    QTest::newRow("digits x8") << QString(u"1234567890"_s).repeated(8)
                               << QByteArray("57edf4a22be3c955ac49da2e2107b67a");
    // The digest is over UTF-8, so "ß" hashes its two bytes C3 9F.
    QTest::newRow("UTF-8, not Latin-1") << u"\u00DF"_s
                                        << QCryptographicHash::hash("\xC3\x9F", QCryptographicHash::Md5).toHex();
}

void TestSecurityKey::textKeyIsMd5()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, digest);
    const QByteArray key = keyFromText(text);
    QCOMPARE(key.size(), 16);
    QCOMPARE(key.toHex(), digest);
}

void TestSecurityKey::hexKey_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("length"); // 0: no key
    QTest::newRow("32 digits") << QString(32, u'a') << 16;
    QTest::newRow("48 digits") << QString(48, u'F') << 24;
    QTest::newRow("64 digits") << QString(64, u'0') << 32;
    QTest::newRow("31 digits") << QString(31, u'a') << 0;
    QTest::newRow("34 digits") << QString(34, u'a') << 0;
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("a g among 32") << QString(31, u'a') + u'g' << 0;
}

void TestSecurityKey::hexKey()
{
    QFETCH(QString, text);
    QFETCH(int, length);
    const auto key = keyFromHex(text);
    QCOMPARE(key.has_value(), length > 0);
    if (key) {
        QCOMPARE(key->size(), length);
        QCOMPARE(key->toHex(), text.toLower().toLatin1());
    }
}

void TestSecurityKey::strictHexNamesTheFault_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("odd") << u"abc"_s << u"odd number of digits"_s;
    QTest::newRow("space") << u"a bc"_s << u"offset 1"_s;
    QTest::newRow("sign") << u"+1"_s << u"offset 0"_s;
    QTest::newRow("fullwidth digit") << u"0\uFF11"_s << u"offset 1"_s;
}

void TestSecurityKey::strictHexNamesTheFault()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    try {
        decodeHexStrict(text);
        QFAIL("accepted");
    } catch (const FormatError &e) {
        QVERIFY2(QString::fromUtf8(e.what()).contains(message), e.what());
    }
}

QTEST_APPLESS_MAIN(TestSecurityKey)
#include "tst_securitykey.moc"
