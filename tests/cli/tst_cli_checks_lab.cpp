// kelvarion-cli refusing what would do harm or cannot be meant, before
// anything is written: network values that would cut a device off.
#include "clilab.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {
const QString kFleet = u"cli-checks"_s;

qsizetype setConfigs(const QString &serial)
{
    return CliLab::countOpcode(CliLab::received(kFleet, serial), u"setConfig"_s);
}
} // namespace

class TestCliChecksLab : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void networkValues_data();
    void networkValues();
    void planValues();

private:
    CliLab m_lab;
};

void TestCliChecksLab::initTestCase()
{
    KELVARION_SKIP_WITHOUT_LAB();
    QVERIFY(m_lab.isValid());
}

void TestCliChecksLab::networkValues_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("expected"); // in standard output or error
    QTest::addColumn<int>("writes");       // setConfig requests the device got

    const auto net = [](const QStringList &options) {
        return QStringList{u"network"_s, u"NET-000801"_s} + options;
    };
    QTest::newRow("nothing to change") << net({}) << 2 << u"nothing to change"_s << 0;
    QTest::newRow("value repeated with the fault")
        << net({u"--ip"_s, u"300.1.1.1"_s}) << 2 << u"--ip 300.1.1.1: Please enter valid IPv4 address"_s << 0;
    QTest::newRow("mask with holes")
        << net({u"--mask"_s, u"255.0.255.0"_s}) << 2
        << u"--mask 255.0.255.0: A subnet mask is a run of ones followed by zeros"_s << 0;
    QTest::newRow("no address without DHCP")
        << net({u"--ip"_s, u"0.0.0.0"_s}) << 2
        << u"--ip 0.0.0.0: Without DHCP or Auto IP the device needs an address other than 0.0.0.0"_s << 0;
    QTest::newRow("multicast address") << net({u"--ip"_s, u"224.0.0.5"_s}) << 2
                                       << u"--ip 224.0.0.5: A multicast address cannot be a device's address"_s << 0;
    QTest::newRow("the subnet's broadcast address")
        << net({u"--ip"_s, u"198.18.255.255"_s}) << 2
        << u"--ip 198.18.255.255: This is the broadcast address of the subnet 198.18.0.0/16"_s << 0;
    QTest::newRow("a mask that leaves the gateway outside")
        << net({u"--mask"_s, u"255.255.255.0"_s}) << 2
        << u"--gateway 198.18.0.1: The gateway lies outside the device's subnet 198.18.8.0/24; --force saves it anyway"_s
        << 0;
    QTest::newRow("DNS name starting with a hyphen")
        << net({u"--dns-name=-net"_s}) << 2 << u"--dns-name -net: A DNS name cannot start or end with a hyphen"_s << 0;
    QTest::newRow("DHCP off with no address to fall back on")
        << QStringList{u"network"_s, u"NET-000802"_s, u"--dhcp"_s, u"off"_s} << 2
        << u"--dhcp off: Without DHCP or Auto IP"_s << 0;
    QTest::newRow("already as given") << net({u"--dns-name"_s, u"net-one"_s}) << 0
                                      << u"the network settings are already as given; nothing was sent"_s << 0;
    QTest::newRow("gateway outside the subnet")
        << net({u"--gateway"_s, u"10.0.0.1"_s}) << 2
        << u"--gateway 10.0.0.1: The gateway lies outside the device's subnet 198.18.0.0/16; --force saves it anyway"_s
        << 0;
    QTest::newRow("gateway outside the subnet, forced")
        << net({u"--gateway"_s, u"10.0.0.1"_s, u"--force"_s}) << 0
        << u"--gateway 10.0.0.1: The gateway lies outside the device's subnet 198.18.0.0/16; saved anyway (--force)"_s
        << 1;
}

void TestCliChecksLab::networkValues()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, expected);
    QFETCH(int, writes);
    const QString serial = args.value(1);
    const qsizetype before = setConfigs(serial);
    const ProcessRun run = m_lab.run(args);
    QVERIFY2(run.exitCode == exitCode, qPrintable(u"exit %1\n%2%3"_s.arg(run.exitCode).arg(run.out, run.err)));
    QVERIFY2(run.out.contains(expected) || run.err.contains(expected), qPrintable(run.out + run.err));
    QCOMPARE(setConfigs(serial) - before, writes);
}

void TestCliChecksLab::planValues()
{
    // A value wrong on its own refuses the whole plan before the scan.
    const QString refused = m_lab.writeFile(u"refused.csv"_s, "serial,ip\nPLAN-000810,239.1.1.1\n");
    const ProcessRun whole = m_lab.run({u"apply"_s, refused});
    QCOMPARE(whole.exitCode, 2);
    QVERIFY2(whole.err.contains(u"row 2, column ip (239.1.1.1): A multicast address"_s), qPrintable(whole.err));

    // One that is wrong for that device fails its row; --force lets the
    // gateway through.
    const QString plan = m_lab.writeFile(u"gateway.csv"_s, "serial,gateway\nPLAN-000810,10.0.0.1\n");
    const ProcessRun row = m_lab.run({u"apply"_s, plan});
    QCOMPARE(row.exitCode, 1);
    QVERIFY2(row.out.contains(u"row 2: PLAN-000810: failed: gateway 10.0.0.1: The gateway lies outside the "
                              "device's subnet 198.18.0.0/16; --force saves it anyway"_s),
             qPrintable(row.out));
    QCOMPARE(setConfigs(u"PLAN-000810"_s), 0);
    const ProcessRun forced = m_lab.run({u"apply"_s, plan, u"--force"_s});
    QVERIFY2(forced.exitCode == 0, qPrintable(forced.out + forced.err));
    QVERIFY2(forced.err.contains(u"saved anyway (--force)"_s), qPrintable(forced.err));
    QCOMPARE(setConfigs(u"PLAN-000810"_s), 1);
}

KELVARION_LAB_TEST_MAIN(TestCliChecksLab)
#include "tst_cli_checks_lab.moc"
