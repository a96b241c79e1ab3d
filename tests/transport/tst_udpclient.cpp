// Client numbering: sender id draws, counters and the per-scan base.
#include "udpclient.h"

#include <QTest>

namespace {
// Replays the given draws in turn, repeating the last.
UdpClient::SenderIdDraw draws(QList<quint32> values)
{
    // The position is shared, so copies of the returned function go on through one sequence
    // instead of each starting again. The list must not be empty, since the index would then be
    // -1.
    auto pos = std::make_shared<qsizetype>(0);
    return [values, pos] {
        const quint32 r = values[qMin(*pos, values.size() - 1)];
        ++*pos;
        return r;
    };
}
} // namespace

class TestUdpClient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void senderIdFromDraw_data();
    void senderIdFromDraw();
    void defaultDrawStaysInRange();
    void startState();
    void counterWrapsAsSignedByte();
    void scanIndexCycle();
    void multicastIdsAdvance();
};

// The id is the draw minus 0x7FFFFF, kept to 24 bits. A draw of 0 gives -0x7FFFFF, which is
// 0x800001 in that form.
void TestUdpClient::senderIdFromDraw_data()
{
    QTest::addColumn<quint32>("r");
    QTest::addColumn<quint32>("id");
    QTest::newRow("middle gives 0") << 0x7FFFFFu << 0u;
    QTest::newRow("lowest gives 0x800001") << 0u << 0x800001u;
    QTest::newRow("highest gives 0x7FFFFF") << 0xFFFFFEu << 0x7FFFFFu;
    QTest::newRow("just above middle") << 0x800000u << 1u;
}

void TestUdpClient::senderIdFromDraw()
{
    QFETCH(quint32, r);
    QFETCH(quint32, id);
    QCOMPARE(UdpClient::senderIdFromDraw(r), id);
}

void TestUdpClient::defaultDrawStaysInRange()
{
    const auto draw = UdpClient::defaultSenderIdDraw();
    for (int i = 0; i < 10000; ++i) {
        const quint32 r = draw();
        // The bound leaves out 0xFFFFFF, the one 24 bit draw that would give the id 0x800000.
        QVERIFY(r <= 0xFFFFFEu);
        QVERIFY(UdpClient::senderIdFromDraw(r) != 0x800000u);
    }
}

void TestUdpClient::startState()
{
    UdpClient client(draws({0x7FFFFF + 5}));
    QCOMPARE(client.senderId(), 5u);
    QCOMPARE(client.readSenderId(), 6u);
    QCOMPARE(client.senderCounter(), 2);
    QCOMPARE(client.scanIndex(), 0);
    // The counter is handed out first and advanced afterwards, so the first value is 2 and two
    // calls leave it at 4.
    QCOMPARE(client.nextCounter(), qint8(2));
    QCOMPARE(client.nextCounter(), qint8(3));
    QCOMPARE(client.senderCounter(), 4);

    UdpClient top(draws({0xFFFFFE}));
    QCOMPARE(top.readSenderId(), 0x800000u); // +1 wraps within 24 bits
}

void TestUdpClient::counterWrapsAsSignedByte()
{
    UdpClient client(draws({0}));
    // The list starts at counter 2, so entry n holds the running value n + 2 as a signed byte.
    QList<int> seen;
    for (int i = 2; i < 260; ++i)
        seen << client.nextCounter();
    QCOMPARE(seen[125], 127);  // running value 127
    QCOMPARE(seen[126], -128); // 128
    QCOMPARE(seen[198], -56);  // 200 goes out as 0xC8
    QCOMPARE(seen[254], 0);    // 256
}

void TestUdpClient::scanIndexCycle()
{
    UdpClient client(draws({1, 2, 3}));
    QList<qint64> indexes;
    for (int i = 0; i < 65; ++i) {
        client.nextCounter();
        client.beginScan();
        indexes << client.scanIndex();
        // Each scan restarts the counter at its own base plus 2, whatever the scan before used up.
        QCOMPARE(client.senderCounter(), client.scanIndex() + 2);
    }
    QCOMPARE(indexes.first(), 2);
    QCOMPARE(indexes[62], 126);
    // The base grows by 2 a scan, and after 126 it returns to 0 instead of reaching 128, which a
    // signed byte cannot hold.
    QCOMPARE(indexes[63], 0);
    QCOMPARE(indexes[64], 2);
    // The draws ran out long before scan 65, so the last value, 3, is still being repeated.
    QCOMPARE(client.senderId(), UdpClient::senderIdFromDraw(3));
}

void TestUdpClient::multicastIdsAdvance()
{
    UdpClient client(draws({0x7FFFFF, 0xFFFFFE}));
    QCOMPARE(client.takeMulticastSenderId(), 0u);
    QCOMPARE(client.takeMulticastSenderId(), 1u);
    QCOMPARE(client.senderId(), 2u);
    client.beginScan(); // draw 0xFFFFFE: id 0x7FFFFF
    QCOMPARE(client.takeMulticastSenderId(), 0x7FFFFFu);
    QCOMPARE(client.senderId(), 0x800000u);
    // Advancing can reach 0x800000, which no draw in range gives; it is used like any other id.
    QCOMPARE(client.takeMulticastSenderId(), 0x800000u);
    QCOMPARE(client.senderId(), 0x800001u);
}

QTEST_APPLESS_MAIN(TestUdpClient)
#include "tst_udpclient.moc"
