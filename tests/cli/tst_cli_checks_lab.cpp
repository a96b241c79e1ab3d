// kelvarion-cli refusing what would do harm or cannot be meant, before
// anything is written (network values that would cut a device off, inputs
// without end), saying what to do instead, in the user's language, and
// printing what scripts read: late answers, quiet runs, JSON and CSV.
#include "clilab.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Passed to CliLab::received() with a serial number, so it has to name the fleet that the devices
// addressed below belong to; with another name the write counts would not be about them.
const QString kFleet = u"cli-checks"_s;

// Counts the setConfig requests in the whole record of one device, those of earlier rows and test
// functions included. A caller therefore compares two readings, as networkValues() does, or uses a
// device that nothing else writes to, as planValues() does.
qsizetype setConfigs(const QString &serial)
{
    return CliLab::countOpcode(CliLab::received(kFleet, serial), u"setConfig"_s);
}
} // namespace

// Each test function runs the tool as a process through the shared m_lab and judges it by exit
// code, by the text in its two output streams and, for network settings, by the setConfig requests
// that reached the device. Qt Test runs the slots in the order declared here, each _data()
// function just before its test. The lab's devices are shared by the rows, and some rows change
// them: a DNS name, a gateway or a key set by one row is what later rows meet. Moving a row or a
// slot can therefore break another one.
class TestCliChecksLab : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void networkValues_data();
    void networkValues();
    void planValues();
    void commands_data();
    void commands();
    void lateAnswers_data();
    void lateAnswers();

private:
    CliLab m_lab;
};

void TestCliChecksLab::initTestCase()
{
    KELVARION_SKIP_WITHOUT_LAB();
    QVERIFY(m_lab.isValid());
    // These files have to exist before the _data() functions run, as those put their paths into
    // the rows. Qt Test calls initTestCase() ahead of them. prompt.key goes with PROMPT-000803;
    // old.key holds the key of KEY-000811 until a row of commands_data() replaces it with the one
    // in spaced.key.
    m_lab.writeFile(u"prompt.key"_s, "prompt secret\n");
    m_lab.writeFile(u"old.key"_s, "old secret\n");
    m_lab.writeFile(u"spaced.key"_s, "new secret with spaces\n");
    // The \t becomes a real tab byte in the file. That byte is what gets this key refused, while
    // the spaces in spaced.key are accepted.
    m_lab.writeFile(u"tabbed.key"_s, "new\tsecret\n");
}

void TestCliChecksLab::networkValues_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("expected"); // in standard output or error
    QTest::addColumn<int>("writes");       // setConfig requests the device got

    // Puts the serial number second in the list, where networkValues() picks it up with
    // args.value(1). The row for NET-000802 builds its own list and keeps to the same order.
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
    // Only the address is given, so the /16 in the message comes from the mask the device already
    // has. With 16 host bits, the last two bytes 255.255 set them all, which makes this the
    // broadcast address.
    QTest::newRow("the subnet's broadcast address")
        << net({u"--ip"_s, u"198.18.255.255"_s}) << 2
        << u"--ip 198.18.255.255: This is the broadcast address of the subnet 198.18.0.0/16"_s << 0;
    QTest::newRow("a mask that leaves the gateway outside")
        << net({u"--mask"_s, u"255.255.255.0"_s}) << 2
        << u"--gateway 198.18.0.1: The gateway lies outside the device's subnet 198.18.8.0/24; --force saves it anyway"_s
        << 0;
    // Option and value are joined by = because -net as a word of its own would look like an
    // option.
    QTest::newRow("DNS name starting with a hyphen")
        << net({u"--dns-name=-net"_s}) << 2 << u"--dns-name -net: A DNS name cannot start or end with a hyphen"_s << 0;
    QTest::newRow("DHCP off with no address to fall back on")
        << QStringList{u"network"_s, u"NET-000802"_s, u"--dhcp"_s, u"off"_s} << 2
        << u"--dhcp off: Without DHCP or Auto IP"_s << 0;
    // Needs the device to be called net-one still. A value equal to the present one counts as
    // success, exit code 0, yet must not cause a write.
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

// Reads the device's setConfig count before and after the run and compares the difference. Most
// rows share NET-000801, so an absolute count would depend on which rows ran earlier.
void TestCliChecksLab::networkValues()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, expected);
    QFETCH(int, writes);
    const QString serial = args.value(1);
    const qsizetype before = setConfigs(serial);
    const ProcessRun run = m_lab.run(args);
    // Both texts go into one arg() call, which fills %2 and %3 in a single pass. With chained
    // calls, a percent sign and digit in the tool's output could be taken for a place marker.
    QVERIFY2(run.exitCode == exitCode, qPrintable(u"exit %1\n%2%3"_s.arg(run.exitCode).arg(run.out, run.err)));
    QVERIFY2(run.out.contains(expected) || run.err.contains(expected), qPrintable(run.out + run.err));
    QCOMPARE(setConfigs(serial) - before, writes);
}

// Runs three plans against PLAN-000810 and tells two kinds of refusal apart: exit code 2 when a
// value is wrong by itself, exit code 1 when it is wrong only for the device that the row names.
// The forced run comes last, since it changes the device.
void TestCliChecksLab::planValues()
{
    // A value wrong on its own refuses the whole plan before the scan.
    const QString refused = m_lab.writeFile(u"refused.csv"_s, "serial,ip\nPLAN-000810,239.1.1.1\n");
    const ProcessRun whole = m_lab.run({u"apply"_s, refused});
    QCOMPARE(whole.exitCode, 2);
    // The header counts as row 1, so the first line of data is reported as row 2.
    QVERIFY2(whole.err.contains(u"row 2, column ip (239.1.1.1): A multicast address"_s), qPrintable(whole.err));

    // One that is wrong for that device fails its row; --force lets the
    // gateway through.
    const QString plan = m_lab.writeFile(u"gateway.csv"_s, "serial,gateway\nPLAN-000810,10.0.0.1\n");
    const ProcessRun row = m_lab.run({u"apply"_s, plan});
    QCOMPARE(row.exitCode, 1);
    QVERIFY2(row.out.contains(u"row 2: PLAN-000810: failed: gateway 10.0.0.1: The gateway lies outside the "
                              "device's subnet 198.18.0.0/16; --force saves it anyway"_s),
             qPrintable(row.out));
    // An absolute count, so it covers both runs above: neither the refused plan nor the failed row
    // may have written. It holds as long as no other test here writes to PLAN-000810.
    QCOMPARE(setConfigs(u"PLAN-000810"_s), 0);
    const ProcessRun forced = m_lab.run({u"apply"_s, plan, u"--force"_s});
    QVERIFY2(forced.exitCode == 0, qPrintable(forced.out + forced.err));
    QVERIFY2(forced.err.contains(u"saved anyway (--force)"_s), qPrintable(forced.err));
    QCOMPARE(setConfigs(u"PLAN-000810"_s), 1);
}

// Fills the table for commands(). The rows run from top to bottom and are not independent: the key
// change prepares the row after it, and the quiet row renames a device that an earlier row still
// expects under its old name.
void TestCliChecksLab::commands_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("env");    // NAME=VALUE
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("present"); // in standard output or error
    QTest::addColumn<QStringList>("absent");  // in neither

    const QString promptKey = m_lab.path(u"prompt.key"_s);
    const QString oldKey = m_lab.path(u"old.key"_s);
    const QString firmware = QStringLiteral(KELVARION_FIRMWARE);
    const QStringList german{u"LANG=de_DE.UTF-8"_s};
    // clang-format off
    // Messages that say what to do.
    QTest::newRow("not found: where else to look")
        << QStringList{u"info"_s, u"NOPE-000001"_s} << QStringList() << 3
        << QStringList{u"device NOPE-000001 not found; \"kelvarion-cli scan\" lists the devices that answer, and --address ENTRY searches"_s}
        << QStringList();
    // Finds net-one in the output because this row runs before the quiet row below, which renames
    // NET-000801 to net-quiet.
    QTest::newRow("serial number in other letter case")
        << QStringList{u"info"_s, u"net-000801"_s} << QStringList() << 0 << QStringList{u"net-one"_s} << QStringList();
    QTest::newRow("key file: its name and the system's reason")
        << QStringList{u"params"_s, u"PROMPT-000803"_s, u"--key-file"_s, u"/nonexistent/prompt.key"_s} << QStringList() << 2
        << QStringList{u"the key file /nonexistent/prompt.key cannot be read: No such file or directory"_s} << QStringList();
    QTest::newRow("key with a tab: the rule")
        << QStringList{u"params"_s, u"PROMPT-000803"_s} << QStringList{u"KELVARION_KEY=prompt\tsecret"_s} << 2
        << QStringList{u"KELVARION_KEY: a key given as text is used as written, spaces included"_s} << QStringList();
    // From here on KEY-000811 has the key in spaced.key, which is why the next row gives that file
    // as the current key and no longer old.key.
    QTest::newRow("new key with spaces, as a current key may have")
        << QStringList{u"change-key"_s, u"KEY-000811"_s, u"--new-key-file"_s, m_lab.path(u"spaced.key"_s), u"--key-file"_s, oldKey}
        << QStringList() << 0 << QStringList{u"Orvu-Hub3 KEY-000811: Security key was successfully updated."_s} << QStringList();
    // The expected text begins with tabbed.key, which proves that the new key is refused and not
    // the current one, whose spaces are allowed.
    QTest::newRow("new key with a tab: the rule")
        << QStringList{u"change-key"_s, u"KEY-000811"_s, u"--new-key-file"_s, m_lab.path(u"tabbed.key"_s), u"--key-file"_s, m_lab.path(u"spaced.key"_s)}
        << QStringList() << 2 << QStringList{u"tabbed.key: a key given as text is used as written"_s} << QStringList();
    QTest::newRow("forgetting a key never stored")
        << QStringList{u"keys"_s, u"forget"_s, u"NOPE-000001"_s} << QStringList() << 1
        << QStringList{u"no key is stored for NOPE-000001"_s} << QStringList();
    QTest::newRow("German: not found") << QStringList{u"info"_s, u"NOPE-000001"_s} << german << 3
                                       << QStringList{u"Gerät NOPE-000001 nicht gefunden"_s} << QStringList();
    QTest::newRow("German: a value refused")
        << QStringList{u"network"_s, u"NET-000801"_s, u"--mask"_s, u"255.0.255.0"_s} << german << 2
        << QStringList{u"--mask 255.0.255.0: Eine Subnetzmaske besteht aus Einsen"_s} << QStringList();
    QTest::newRow("German: nothing to change") << QStringList{u"network"_s, u"NET-000801"_s} << german << 2
                                               << QStringList{u"nichts zu ändern"_s} << QStringList();
    QTest::newRow("upload: the device's own type, to 100 %")
        << QStringList{u"firmware"_s, u"FW-000809"_s, firmware} << QStringList() << 0
        << QStringList{u"Orvu-Hub3 FW-000809: Firmware successfully uploaded"_s, u"100%  done"_s}
        << QStringList{u"Orvu-Hub3Bl"_s, u"reload"_s};
    // With --no-prompt the tool cannot ask for the missing key, so it has to end with exit code 4
    // and say what to configure. The expected text stops at "a=", and what follows is left
    // unchecked.
    QTest::newRow("default key: said where it would have served")
        << QStringList{u"network"_s, u"DEFKEY-000808"_s, u"--dns-name"_s, u"defkey"_s, u"--no-prompt"_s} << QStringList() << 4
        << QStringList{u"Orvu-Hub2 DEFKEY-000808 uses the default key of its family, which is not configured: set [defaultKeys] a="_s}
        << QStringList();
    // Forms a pair with the next row: the same command on the same device, where --verbose alone
    // decides whether the default key is mentioned.
    QTest::newRow("default key: not said where none is used")
        << QStringList{u"info"_s, u"NET-000801"_s} << QStringList() << 0 << QStringList() << QStringList{u"default key"_s};
    QTest::newRow("default key: said with --verbose")
        << QStringList{u"--verbose"_s, u"info"_s, u"NET-000801"_s} << QStringList() << 0
        << QStringList{u"default key not configured"_s} << QStringList();
    // Inputs without end are refused, not read.
    QTest::newRow("key file without end")
        << QStringList{u"params"_s, u"PROMPT-000803"_s, u"--key-file"_s, u"/dev/zero"_s} << QStringList() << 2
        << QStringList{u"/dev/zero: the first line is longer than 4096 bytes"_s} << QStringList();
    // /dev/zero delivers bytes for ever, with neither a line break nor an end, so code that waits
    // for either would never return. The limit of 4096 bytes for the first line ends the reading.
    // The same holds for the key files in the rows around this one.
    QTest::newRow("secret file without end")
        << QStringList{u"params"_s, u"PROMPT-000803"_s, u"--secret-file"_s, u"1=/dev/zero"_s, u"--key-file"_s, promptKey}
        << QStringList() << 2 << QStringList{u"/dev/zero: the first line is longer than 4096 bytes"_s} << QStringList();
    QTest::newRow("new key file without end")
        << QStringList{u"change-key"_s, u"KEY-000811"_s, u"--new-key-file"_s, u"/dev/zero"_s} << QStringList() << 2
        << QStringList{u"/dev/zero: the first line is longer than 4096 bytes"_s} << QStringList();
    // A plan has many lines, so its limit is on the whole file: 4194304 bytes are 4 × 1024 × 1024.
    QTest::newRow("plan without end") << QStringList{u"apply"_s, u"/dev/zero"_s} << QStringList() << 2
                                      << QStringList{u"the plan /dev/zero is larger than 4194304 bytes"_s} << QStringList();
    // What scripts read.
    QTest::newRow("version") << QStringList{u"--version"_s} << QStringList() << 0
                             << QStringList{u"kelvarion-cli 0.1.0"_s} << QStringList();
    QTest::newRow("--json before the command")
        << QStringList{u"--json"_s, u"scan"_s, u"--filter"_s, u"NET-000801"_s, u"--timeout"_s, u"1"_s} << QStringList() << 0
        << QStringList{u"\"serialNumber\": \"NET-000801\""_s} << QStringList();
    QTest::newRow("--json before a command without JSON")
        << QStringList{u"--json"_s, u"restart"_s, u"NET-000801"_s} << QStringList() << 2
        << QStringList{u"--json: this command has no JSON output"_s} << QStringList();
    // Changes the DNS name of NET-000801 for good, so rows that look for net-one have to stand
    // above it. The text in the last column also switches on the check for empty standard output
    // in commands().
    QTest::newRow("quiet: nothing when it went well")
        << QStringList{u"-q"_s, u"network"_s, u"NET-000801"_s, u"--dns-name"_s, u"net-quiet"_s} << QStringList() << 0
        << QStringList() << QStringList{u"Network settings"_s};
    QTest::newRow("quiet: what went wrong all the same")
        << QStringList{u"network"_s, u"--quiet"_s, u"NET-000801"_s, u"--mask"_s, u"255.0.255.0"_s} << QStringList() << 2
        << QStringList{u"--mask 255.0.255.0"_s} << QStringList();
    // The line break after each serial number pins ipConflictWith as the last column. Each of the
    // two devices has to name the other one, so both lines are expected.
    QTest::newRow("CSV with the address conflicts")
        << QStringList{u"scan"_s, u"--csv"_s, u"--filter"_s, u"TWIN"_s, u"--timeout"_s, u"1"_s} << QStringList() << 0
        << QStringList{u",keyStored,ipConflict,ipConflictWith\n"_s, u",false,true,TWIN-000807\n"_s, u",false,true,TWIN-000806\n"_s}
        << QStringList();
    // clang-format on
}

void TestCliChecksLab::commands()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, env);
    QFETCH(int, exitCode);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    QMap<QString, QString> environment;
    // Splits at the first = only: section 0 is the name, and everything from section 1 on is the
    // value, so a value may itself contain =. LANG=de_DE.UTF-8 becomes LANG and de_DE.UTF-8. If a
    // name came twice, the later value would win.
    for (const QString &pair : env)
        environment.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
    const ProcessRun run = m_lab.run(args, environment);
    const QString all = run.out + run.err;
    QVERIFY2(run.exitCode == exitCode, qPrintable(u"exit %1\n%2"_s.arg(run.exitCode).arg(all)));
    for (const QString &text : present)
        QVERIFY2(all.contains(text), qPrintable(text + u"\n---\n"_s + all));
    for (const QString &text : absent)
        QVERIFY2(!all.contains(text), qPrintable(text + u"\n---\n"_s + all));
    // Applies to the quiet row, recognised by the text it wants absent. If that text is reworded
    // there, it has to change here too, or this check silently stops running. Standard error is
    // not required to be empty.
    if (absent.contains(u"Network settings"_s))
        QVERIFY2(run.out.isEmpty(), qPrintable(run.out));
}

// With an answer 4.5 s late, 15 s leave ample room and 1 s is over too early. The short scan still
// expects exit code 0: a scan that lists no device is no failure.
void TestCliChecksLab::lateAnswers_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("listed");

    // The device answers its identify 4.5 s late.
    QTest::newRow("scan waits as long as asked")
        << QStringList{u"scan"_s, u"--filter"_s, u"LATE"_s, u"--timeout"_s, u"15"_s} << 0 << true;
    QTest::newRow("a device command too") << QStringList{u"info"_s, u"LATE-000804"_s, u"--timeout"_s, u"15"_s}
                                          << 0 << true;
    QTest::newRow("not heard in a short scan")
        << QStringList{u"scan"_s, u"--filter"_s, u"LATE"_s, u"--timeout"_s, u"1"_s} << 0 << false;
}

// The comparison works both ways: the serial number has to be in standard output when listed is
// true and must be missing from it when false.
void TestCliChecksLab::lateAnswers()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(bool, listed);
    const ProcessRun run = m_lab.run(args);
    QVERIFY2(run.exitCode == exitCode, qPrintable(u"exit %1\n%2%3"_s.arg(run.exitCode).arg(run.out, run.err)));
    QCOMPARE(run.out.contains(u"LATE-000804"_s), listed);
}

KELVARION_LAB_TEST_MAIN(TestCliChecksLab)
#include "tst_cli_checks_lab.moc"
