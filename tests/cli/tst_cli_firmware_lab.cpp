// kelvarion-cli firmware end to end: a file that cannot be sent is refused
// before the device hears anything, an upload shows its steps, and a failed
// one says why and how to try again.
#include "clilab.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Has to match the fleet of the FW devices used below, as CliLab::received() looks up their
// requests by it.
const QString kFleet = u"cli-lab"_s;
// The demo firmware: three blocks.
const QByteArray kFirmware = "0008000102030405060700060A0B0C0D0E0F0004C0FFEE42";
} // namespace

// Runs the firmware command through m_lab and compares what it prints with the requests that the
// devices received. The order of the slots matters: the refused files come first and must leave
// FW-000701 without any request, so the upload after them can count exactly three writeUpdate
// requests. The failing upload has a device of its own, because that one stays in its bootloader
// afterwards.
class TestCliFirmwareLab : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void badFileSendsNothing_data();
    void badFileSendsNothing();
    void uploadShowsItsSteps();
    void failureSaysWhyAndRetries();

private:
    CliLab m_lab;
};

void TestCliFirmwareLab::initTestCase()
{
    KELVARION_SKIP_WITHOUT_LAB();
    QVERIFY(m_lab.isValid());
}

// A null content means that no file is written, while QByteArray("") is empty but not null and
// gives an existing file of zero bytes. The rows "mistyped path" and "no blocks" depend on this
// difference.
void TestCliFirmwareLab::badFileSendsNothing_data()
{
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("fileName"); // empty: an empty argument
    QTest::addColumn<QByteArray>("content"); // null: no such file
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("deviceFound"); // the device is asked for its configuration first

    QTest::newRow("empty path") << u"FW-000701"_s << QString() << QByteArray() << u"no firmware file given"_s
                                << false;
    QTest::newRow("mistyped path") << u"FW-000701"_s << u"missing.orvu"_s << QByteArray() << u"cannot open"_s
                                   << false;
    // The content is valid firmware, so the extension is the only thing that can get it refused.
    QTest::newRow("unknown extension") << u"FW-000701"_s << u"update.bin"_s << kFirmware
                                       << u"must end in .efw or .orvu"_s << false;
    // After a block of two bytes, 0002 and ABCD, the digits 00 are left over, too few for another
    // four-digit length.
    QTest::newRow("damaged hex file") << u"FW-000701"_s << u"damaged.orvu"_s << QByteArray("0002ABCD00")
                                      << u"damaged.orvu\": "_s << false;
    QTest::newRow("trailing line break") << u"FW-000701"_s << u"newline.orvu"_s << kFirmware + '\n'
                                         << u"line feed"_s << false;
    QTest::newRow("broken JSON file") << u"FW-000701"_s << u"broken.efw"_s << QByteArray("{\"format\": 1,")
                                      << u"broken.efw\": "_s << false;
    QTest::newRow("no blocks") << u"FW-000701"_s << u"empty.orvu"_s << QByteArray("") << u"holds no blocks"_s
                               << false;
    // Each 0000 is a block of length zero, which keeps the file small. 65537 of them are one more
    // than the 65536 that the message has to name.
    QTest::newRow("more blocks than the index counts")
        << u"FW-000701"_s << u"many.orvu"_s << QByteArray("0000").repeated(65537) << u"65536"_s << false;
    // Fits a plain request, not an envelope: this device encrypts.
    QTest::newRow("block too long for the envelope")
        << u"FWENC-000702"_s << u"long.orvu"_s << "07D0" + QByteArray("11").repeated(2000)
        << u"encrypted envelope"_s << true;
}

void TestCliFirmwareLab::badFileSendsNothing()
{
    QFETCH(QString, serial);
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);
    QFETCH(bool, deviceFound);
    // The empty name is tested first, since that row has a null content too and would otherwise
    // get the path of the lab directory's file.
    const QString path = fileName.isEmpty() ? QString()
                         : content.isNull() ? m_lab.path(fileName)
                                            : m_lab.writeFile(fileName, content);
    const qsizetype before = CliLab::received(kFleet, serial).size();
    const ProcessRun run = m_lab.run({u"firmware"_s, serial, path, u"--key-file"_s,
                                      m_lab.writeFile(u"fw.key"_s, "fw secret\n")});
    QVERIFY2(run.exitCode == 2, qPrintable(u"exit %1\n%2%3"_s.arg(run.exitCode).arg(run.out, run.err)));
    QVERIFY2(run.err.contains(expected), qPrintable(run.err));
    // Drops the requests recorded before this run, so earlier rows for the same device do not
    // count.
    const QList<QJsonObject> received = CliLab::received(kFleet, serial).mid(before);
    // A device that was found may be asked for its configuration, so its list need not be empty.
    // What must not happen is a switch to the bootloader or a written block. In the other rows any
    // request at all is a failure.
    if (deviceFound) {
        QCOMPARE(CliLab::countOpcode(received, u"enterBootloader"_s), 0);
        QCOMPARE(CliLab::countOpcode(received, u"writeUpdate"_s), 0);
    } else {
        QCOMPARE(received.size(), 0);
    }
}

void TestCliFirmwareLab::uploadShowsItsSteps()
{
    const QString file = m_lab.writeFile(u"good.orvu"_s, kFirmware);
    const ProcessRun run = m_lab.run({u"firmware"_s, u"FW-000701"_s, file});
    QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
    QVERIFY(run.out.contains(u"FW-000701: Firmware successfully uploaded"_s));
    // Not a terminal: one line per step.
    QVERIFY2(run.err.contains(u"waiting for the bootloader\n"_s), qPrintable(run.err));
    QVERIFY(run.err.contains(u"block 1/3"_s));
    QVERIFY(run.err.contains(u"block 3/3"_s));
    // Counts all writeUpdate requests since the lab began, one for each of the three blocks. This
    // relies on badFileSendsNothing() having sent none to this device.
    QCOMPARE(CliLab::countOpcode(CliLab::received(kFleet, u"FW-000701"_s), u"writeUpdate"_s), 3);
}

// Runs the same command twice, and the second run builds on the state the first one leaves behind.
// Both have to fail at block 1 with exit code 1, unlike the exit code 2 for a file that is
// refused.
void TestCliFirmwareLab::failureSaysWhyAndRetries()
{
    // Two blocks of one byte each, AA and BB, both with the length 0001 in front; hence "of 2" in
    // the messages.
    const QString file = m_lab.writeFile(u"two.orvu"_s, "0001AA0001BB");
    const ProcessRun first = m_lab.run({u"firmware"_s, u"FWFAIL-000709"_s, file});
    QCOMPARE(first.exitCode, 1);
    QVERIFY(first.out.contains(u"Error uploading firmware"_s));
    QVERIFY2(first.err.contains(u"block 1 of 2 got no answer, or an answer for another block"_s),
             qPrintable(first.err));
    QVERIFY(first.err.contains(u"waits in its bootloader; running the same command again retries"_s));

    // The device still sits in its bootloader, where it reads no
    // configuration: the same command goes straight to the upload again.
    const ProcessRun again = m_lab.run({u"firmware"_s, u"FWFAIL-000709"_s, file});
    QCOMPARE(again.exitCode, 1);
    QVERIFY2(again.err.contains(u"block 1 of 2"_s), qPrintable(again.err));
    // Guards the retry: a complaint about an unreadable configuration would mean that the tool had
    // tried to read it from a device in its bootloader.
    QVERIFY(!again.err.contains(u"could not be read"_s));
}

KELVARION_LAB_TEST_MAIN(TestCliFirmwareLab)
#include "tst_cli_firmware_lab.moc"
