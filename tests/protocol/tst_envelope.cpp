// AES envelope: cipher correctness against published vectors, plaintext
// layout, block sizes, and the device side's view of it.
#include "envelope.h"
#include "protocolconstants.h"
#include "protocolerror.h"
#include "udprequest.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Defined ahead of the constants below, which call it during static initialization.
QByteArray hex(const char *digits)
{
    return QByteArray::fromHex(digits);
}

// NIST SP 800-38A, F.2: the same IV and plaintext for all three key sizes.
const QByteArray kNistIv = hex("000102030405060708090a0b0c0d0e0f");
// Four blocks of 16 bytes. The whole length is a multiple of the block size, so no padding is
// involved.
const QByteArray kNistPlain = hex("6bc1bee22e409f96e93d7e117393172a"
                                  "ae2d8a571e03ac9c9eb76fac45af8e51"
                                  "30c81c46a35ce411e5fbc1191a0a52ef"
                                  "f69f2445df4f9b17ad2b417be66c3710");

// Replays fixed bytes, then a constant, so tests can fix the random block.
RandomByteSource replay(QByteArray bytes, quint8 after = 0x5A)
{
    // The position lives on the heap because the returned callable may be copied. Copies then
    // share one position, whereas a position stored by value would let each copy start again at
    // the first byte.
    auto pos = std::make_shared<qsizetype>(0);
    return [bytes, pos, after]() -> quint8 {
        // Past the end of the fixed bytes the constant is returned without limit, which makes the
        // envelope's padding predictable as well.
        return *pos < bytes.size() ? static_cast<quint8>(bytes[(*pos)++]) : after;
    };
}
} // namespace

class TestEnvelope : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nistCbcVectors_data();
    void nistCbcVectors();
    void firstBlockFixedMatchesNist_data();
    void firstBlockFixedMatchesNist();
    void plaintextLengths_data();
    void plaintextLengths();
    void plaintextLayout();
    void envelopesDifferInEveryBlock();
    void secureRandomNeverGivesFF();
    void rejectsBadCipherInput_data();
    void rejectsBadCipherInput();
    void oversizeInnerPayload();
    void deviceOpensEnvelope();
};

void TestEnvelope::nistCbcVectors_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("cipher");
    QTest::newRow("F.2.1 AES-128") << hex("2b7e151628aed2a6abf7158809cf4f3c")
                                   << hex("7649abac8119b246cee98e9b12e9197d"
                                          "5086cb9b507219ee95db113a917678b2"
                                          "73bed6b8e3c1743b7116e69e22229516"
                                          "3ff1caa1681fac09120eca307586e1a7");
    QTest::newRow("F.2.3 AES-192") << hex("8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b")
                                   << hex("4f021db243bc633d7178183a9fa071e8"
                                          "b4d9ada9ad7dedf4e5e738763f69145a"
                                          "571b242012fb7ae07fa9baac3df102e0"
                                          "08b0e27988598881d920a9e64f5615cd");
    QTest::newRow("F.2.5 AES-256")
        << hex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4")
        << hex("f58c4c04d6e5f1ba779eabfb5f7bfbd6"
               "9cfc4e967edb808d679f777bc6702c7d"
               "39f23369a9d9bacfa530e26304231461"
               "b2eb05e2c39be9fcda6c19078c6a9d1b");
}

void TestEnvelope::nistCbcVectors()
{
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, cipher);
    // The cipher text is as long as the plain text, so the functions add and strip no padding of
    // their own. Running both directions against the published bytes keeps two matching mistakes
    // from cancelling each other out.
    QCOMPARE(aesCbcEncrypt(key, kNistIv, kNistPlain).toHex(), cipher.toHex());
    QCOMPARE(aesCbcDecrypt(key, kNistIv, cipher).toHex(), kNistPlain.toHex());
}

void TestEnvelope::firstBlockFixedMatchesNist_data()
{
    // Reuses the keys and cipher texts of the plain cipher test, so both tests run with all three
    // key sizes.
    nistCbcVectors_data();
}

void TestEnvelope::firstBlockFixedMatchesNist()
{
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, cipher);
    // With the random block set to the vector's first plaintext block, the
    // envelope's first cipher block is the vector's; the rest is plain CBC
    // over the envelope layout.
    const QByteArray inner = hex("0102030405");
    // The header fields stay readable on the envelope, but its opcode becomes crypt and the real
    // one, setConfig, moves into the encrypted part.
    const UdpRequest env = buildEnvelope(0x010203, -7, u"Orvu-Hub2"_s, u"S1"_s,
                                         UdpOpcode::setConfig, {key, kNistIv}, inner,
                                         replay(kNistPlain.left(16)));
    QCOMPARE(env.opcode, UdpOpcode::crypt);
    QCOMPARE(env.senderId, 0x010203u);
    QCOMPARE(env.senderCounter, qint8(-7));
    QCOMPARE(env.deviceTypeId, u"Orvu-Hub2"_s);
    QCOMPARE(env.serialNumber, u"S1"_s);
    // In CBC the first cipher block depends on the key, the IV and the first plain block alone, so
    // it can be compared with the published one although everything after it differs.
    QCOMPARE(env.payload.left(16).toHex(), cipher.left(16).toHex());
    // A second replay is needed because the first has been used up. It yields the same 16 bytes
    // and the same 0x5A padding: 33 + 5 bytes leave 10 to fill up to 48.
    const QByteArray expectedPlain = envelopePlaintext(UdpOpcode::setConfig, inner,
                                                       replay(kNistPlain.left(16)));
    QCOMPARE(env.payload.toHex(), aesCbcEncrypt(key, kNistIv, expectedPlain).toHex());
}

void TestEnvelope::plaintextLengths_data()
{
    QTest::addColumn<int>("innerLength");
    QTest::addColumn<int>("expected");
    // The fixed part takes 33 bytes: 16 random, 15 of marker text, a zero byte and the inner
    // opcode. The sum with the inner payload is rounded up to a multiple of 16.
    QTest::newRow("empty payload: 33 padded to 48") << 0 << 48;
    // 33 + 15 is already 48, and no further block is added. This differs from PKCS#7, which would
    // append a whole block here.
    QTest::newRow("15 bytes fill exactly 48") << 15 << 48;
    QTest::newRow("16 bytes: 49 padded to 64") << 16 << 64;
    QTest::newRow("31 bytes fill exactly 64") << 31 << 64;
}

void TestEnvelope::plaintextLengths()
{
    QFETCH(int, innerLength);
    QFETCH(int, expected);
    const QByteArray plain = envelopePlaintext(UdpOpcode::setConfig, QByteArray(innerLength, 'p'),
                                               secureRandomByte);
    QCOMPARE(plain.size(), expected);
    // Without a random source argument buildEnvelope supplies its own. The payload keeps the
    // length of the plain text.
    const UdpRequest env = buildEnvelope(1, 2, u"T"_s, u"S"_s, UdpOpcode::setConfig,
                                         {QByteArray(16, 'k'), QByteArray(16, 'v')},
                                         QByteArray(innerLength, 'p'));
    QCOMPARE(env.payload.size(), expected);
}

void TestEnvelope::plaintextLayout()
{
    QByteArray random;
    // Sixteen different values, so a swapped or repeated byte in the random block would be
    // noticed.
    for (int i = 0; i < 16; ++i)
        random.append(char(0xE0 + i));
    const QByteArray inner = hex("aabbcc");
    // 33 + 3 bytes are padded to 48, which leaves 12 bytes. They come from the same source after
    // the random block, hence the 0x77 expected at the end.
    const QByteArray plain = envelopePlaintext(UdpOpcode::keyExchange, inner, replay(random, 0x77));
    QCOMPARE(plain.left(16), random);
    QCOMPARE(plain.mid(16, 15), QByteArray("KELVARION:CRYPT"));
    QCOMPARE(plain.at(31), '\0');
    QCOMPARE(plain.at(32), 'E');
    QCOMPARE(plain.mid(33, 3), inner);
    QCOMPARE(plain.mid(36), QByteArray(12, char(0x77)));
}

void TestEnvelope::envelopesDifferInEveryBlock()
{
    // Key, IV and content are the same for both envelopes, so the random first block is the source
    // of the difference. CBC feeds each cipher block into the next and so carries that difference
    // through to the end. 33 + 40 bytes make 80, or five blocks to compare.
    const ChallengeCipher c{QByteArray(16, '\x42'), QByteArray(16, '\x24')};
    const QByteArray inner(40, 'x');
    const QByteArray a = buildEnvelope(1, 1, u"T"_s, u"S"_s, UdpOpcode::setConfig, c, inner).payload;
    const QByteArray b = buildEnvelope(1, 1, u"T"_s, u"S"_s, UdpOpcode::setConfig, c, inner).payload;
    QCOMPARE(a.size(), b.size());
    for (qsizetype i = 0; i < a.size(); i += 16)
        QVERIFY2(a.mid(i, 16) != b.mid(i, 16), qPrintable(u"block at %1"_s.arg(i)));
}

void TestEnvelope::secureRandomNeverGivesFF()
{
    // The list has 256 places so that a drawn 255 would be counted and reported instead of
    // indexing past the end.
    QList<int> seen(256, 0);
    for (int i = 0; i < 50000; ++i)
        ++seen[secureRandomByte()];
    QCOMPARE(seen[255], 0);
    // Loose bound: each of 255 values expects ~196 hits.
    for (int v = 0; v < 255; ++v)
        QVERIFY2(seen[v] > 60, qPrintable(u"value %1 drawn %2 times"_s.arg(v).arg(seen[v])));
}

void TestEnvelope::rejectsBadCipherInput_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("iv");
    QTest::addColumn<QByteArray>("input");
    // AES takes keys of 16, 24 or 32 bytes. A key one byte short must be refused and not filled
    // up.
    QTest::newRow("15-byte key") << QByteArray(15, 'k') << QByteArray(16, 'v') << QByteArray(16, 'p');
    QTest::newRow("empty key") << QByteArray() << QByteArray(16, 'v') << QByteArray(16, 'p');
    QTest::newRow("short iv") << QByteArray(16, 'k') << QByteArray(8, 'v') << QByteArray(16, 'p');
    // 17 bytes are one more than a block. Encryption refuses them too, so callers have to pad
    // first, as envelopePlaintext does.
    QTest::newRow("partial block") << QByteArray(16, 'k') << QByteArray(16, 'v') << QByteArray(17, 'p');
}

void TestEnvelope::rejectsBadCipherInput()
{
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, iv);
    QFETCH(QByteArray, input);
    QVERIFY_THROWS_EXCEPTION(FormatError, aesCbcEncrypt(key, iv, input));
    QVERIFY_THROWS_EXCEPTION(FormatError, aesCbcDecrypt(key, iv, input));
}

void TestEnvelope::oversizeInnerPayload()
{
    const ChallengeCipher c{QByteArray(16, 'k'), QByteArray(16, 'v')};
    // 33 + k may reach 2048 exactly; beyond that nothing is built.
    QCOMPARE(envelopePlaintext(UdpOpcode::setConfig, QByteArray(2048 - 33, 'p'), secureRandomByte)
                 .size(),
             2048);
    // One byte more gives 2049, which would have to be padded to 2064.
    QVERIFY_THROWS_EXCEPTION(OutOfRangeError,
                             envelopePlaintext(UdpOpcode::setConfig, QByteArray(2048 - 32, 'p'),
                                               secureRandomByte));
    // The framed envelope must fit the datagram too, which it no longer does.
    const UdpRequest env = buildEnvelope(1, 1, u"T"_s, u"S"_s, UdpOpcode::setConfig, c,
                                         QByteArray(2048 - 33, 'p'));
    // buildEnvelope accepts the 2048-byte plain text; the limit for the framed request applies
    // when encodeRequest adds the header fields to it.
    QVERIFY_THROWS_EXCEPTION(OutOfRangeError, encodeRequest(env));
}

void TestEnvelope::deviceOpensEnvelope()
{
    const ChallengeCipher right{hex("00112233445566778899aabbccddeeff"), QByteArray(16, '\x01')};
    const QByteArray inner = hex("deadbeef00");
    const UdpRequest env = buildEnvelope(1, 1, u"T"_s, u"S"_s, UdpOpcode::setConfig, right, inner);
    const auto opened = openEnvelope(right, env.payload);
    QVERIFY(opened);
    QCOMPARE(opened->innerOpcode, UdpOpcode::setConfig);
    QCOMPARE(opened->innerPayload.left(inner.size()), inner);
    // The envelope stores no length for the inner payload, so the opened one still has its
    // padding: 5 real bytes and 10 of filling. That is why the content is compared through left().
    QCOMPARE(opened->innerPayload.size(), 48 - 33);

    ChallengeCipher wrong = right;
    // A single flipped key bit garbles the decrypted text. The answer is an empty optional, not an
    // exception, so a wrong key can be handled as an ordinary result.
    wrong.key[0] = char(wrong.key[0] ^ 1);
    QCOMPARE(openEnvelope(wrong, env.payload), std::nullopt);
}

QTEST_APPLESS_MAIN(TestEnvelope)
#include "tst_envelope.moc"
