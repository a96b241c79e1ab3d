// The firmware update's requests, without a device: the block payload's
// 16-bit fields and whether a file's blocks fit one request.
#include "firmwareupdate.h"
#include "protocolerror.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Drives two free functions, ::writeUpdatePayload and ::blockSizeProblem, through Qt Test tables.
// Qt Test calls a _data slot first and then runs the slot of the same name once per row, so column
// names and types have to match the QFETCH lines. The payload tests pin the four header bytes and
// the limits of both fields. The size test builds an image and a device in memory and checks both
// the verdict and its wording.
class TestFirmwareUpdate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writeUpdatePayload_data();
    void writeUpdatePayload();
    void fieldsPastTwoBytesAreRefused_data();
    void fieldsPastTwoBytesAreRefused();
    void blockSizeProblem_data();
    void blockSizeProblem();
};

void TestFirmwareUpdate::writeUpdatePayload_data()
{
    QTest::addColumn<qsizetype>("index");
    QTest::addColumn<qsizetype>("length");
    QTest::addColumn<QByteArray>("header");

    // Both fields go high byte first, index before length: 300 is 0x012c and 512 is 0x0200, giving
    // 01 2c 02 00. The casts are needed because Qt Test wants a streamed value to have its
    // column's exact type.
    QTest::newRow("index 300, 512 bytes") << qsizetype(300) << qsizetype(512) << QByteArray::fromHex("012c0200");
    QTest::newRow("first block") << qsizetype(0) << qsizetype(2) << QByteArray::fromHex("00000002");
    QTest::newRow("empty block") << qsizetype(1) << qsizetype(0) << QByteArray::fromHex("00010000");
    QTest::newRow("the last index two bytes hold") << qsizetype(65535) << qsizetype(1) << QByteArray::fromHex("ffff0001");
    QTest::newRow("the longest block two bytes hold") << qsizetype(7) << qsizetype(65535) << QByteArray::fromHex("0007ffff");
}

void TestFirmwareUpdate::writeUpdatePayload()
{
    QFETCH(qsizetype, index);
    QFETCH(qsizetype, length);
    QFETCH(QByteArray, header);

    const QByteArray block(length, '\xFC');
    // The leading :: picks the free function; the bare name would find this test slot, which takes
    // no arguments.
    const QByteArray payload = ::writeUpdatePayload(index, block);
    QCOMPARE(payload.first(4).toHex(' '), header.toHex(' '));
    // The block goes out as it is: no escaping of 0xFC/0xFD here.
    QCOMPARE(payload.sliced(4), block);
}

// Cut to 16 bits, index 65,536 would overwrite block 0 and a block of
// 65,536 bytes would announce none.
void TestFirmwareUpdate::fieldsPastTwoBytesAreRefused_data()
{
    QTest::addColumn<qsizetype>("index");
    QTest::addColumn<qsizetype>("length");

    QTest::newRow("index 65536") << qsizetype(65536) << qsizetype(1);
    QTest::newRow("length 65536") << qsizetype(0) << qsizetype(65536);
    // Cut to 16 bits, -1 would become ffff, the same bytes as the valid last index 65,535.
    QTest::newRow("negative index") << qsizetype(-1) << qsizetype(1);
}

void TestFirmwareUpdate::fieldsPastTwoBytesAreRefused()
{
    QFETCH(qsizetype, index);
    QFETCH(qsizetype, length);
    QVERIFY_THROWS_EXCEPTION(OutOfRangeError, ::writeUpdatePayload(index, QByteArray(length, 'x')));
}

void TestFirmwareUpdate::blockSizeProblem_data()
{
    QTest::addColumn<qsizetype>("blockSize");
    QTest::addColumn<bool>("encryption");
    QTest::addColumn<bool>("fits");

    // A block of 2,000 bytes leaves a plain request to the bootloader inside
    // one 2,048-byte datagram; the envelope's own bytes push it past.
    QTest::newRow("small, plain") << qsizetype(512) << false << true;
    QTest::newRow("small, encrypted") << qsizetype(512) << true << true;
    QTest::newRow("a datagram's worth, plain") << qsizetype(2000) << false << true;
    QTest::newRow("a datagram's worth, encrypted") << qsizetype(2000) << true << false;
    QTest::newRow("more than a datagram") << qsizetype(2100) << false << false;
    QTest::newRow("past the length field") << qsizetype(70000) << false << false;
}

void TestFirmwareUpdate::blockSizeProblem()
{
    QFETCH(qsizetype, blockSize);
    QFETCH(bool, encryption);
    QFETCH(bool, fits);

    UdpDevice device;
    device.deviceType = u"Orvu-Hub3"_s;
    device.serialNumber = u"H-1"_s;
    device.configuration = NetworkConfiguration{};
    device.configuration->networkEncryption = encryption;
    FirmwareImage image;
    // The block under test sits between two small ones, so the message has to find block 2,
    // counted from one, and not simply name the first or last.
    image.blocks = {QByteArray(10, 'a'), QByteArray(blockSize, 'b'), QByteArray(3, 'c')};

    const QString problem = ::blockSizeProblem(image, device);
    QCOMPARE(problem.isEmpty(), fits);
    if (!fits) {
        QVERIFY2(problem.startsWith(u"block 2 of the firmware file holds %1 bytes"_s.arg(blockSize)),
                 qPrintable(problem));
        // Among the failing rows only the 2,000-byte encrypted one may blame the envelope; 2,100
        // and 70,000 bytes fail as plain requests, so their message must not mention it.
        QCOMPARE(problem.contains(u"encrypted envelope"_s), encryption);
    }
}

QTEST_GUILESS_MAIN(TestFirmwareUpdate)
#include "tst_firmwareupdate.moc"
