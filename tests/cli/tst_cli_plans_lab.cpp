// kelvarion-cli apply, scan and the tables end to end: plans whose rows
// stand alone, a dry run that reads for real, plan mistakes refused before
// anything is sent, and device texts that cannot steer a terminal or a
// spreadsheet.
#include "clilab.h"

#include <QJsonArray>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Feeds CSV plans to the apply command and checks the report for each row against the requests the
// simulated devices received. It also checks how scan and params print text that comes from a
// device. The plan test goes from dry run to JSON dry run to real run on the same file, and needs
// that order because the real run changes the name the first two expect to find.
const QString kFleet = u"cli-lab"_s;

// Adds one for each received request whose opcode is setConfig. The total covers the whole test
// program, so the checks for 0 and 1 hold only while no other slot writes to these devices.
qsizetype setConfigs(const QString &serial)
{
    qsizetype n = 0;
    for (const QJsonObject &line : CliLab::received(kFleet, serial))
        n += line.value(u"opcode"_s).toString() == u"setConfig"_s;
    return n;
}
} // namespace

class TestCliPlansLab : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void refusedPlans_data();
    void refusedPlans();
    void planInBothModes();
    void deviceTextsAreInert();
    void commonOptionsAfterTheCommand();

private:
    CliLab m_lab;
};

void TestCliPlansLab::initTestCase()
{
    KELVARION_SKIP_WITHOUT_LAB();
    QVERIFY(m_lab.isValid());
}

// Each plan is wrong in a way that shows before any device is asked. Row and column numbers in the
// messages start at 1, and the header is row 1.
void TestCliPlansLab::refusedPlans_data()
{
    QTest::addColumn<QByteArray>("plan");
    QTest::addColumn<QString>("expected");

    // Column names are compared without regard to case, so "ip" and "IP" are the same field, in
    // columns 2 and 3.
    QTest::newRow("column named twice") << QByteArray("serial,ip,IP\nAPPLY-000706,198.18.9.1,198.18.9.2\n")
                                        << u"column \"ip\" is named twice (columns 2 and 3)"_s;
    QTest::newRow("unknown column") << QByteArray("serial,hostname\nAPPLY-000706,x\n")
                                    << u"row 1, column \"hostname\": not a known field"_s;
    // Either row would be fine alone; the mistake is two devices getting one address. Semicolons
    // separate the fields here.
    QTest::newRow("one address for two rows")
        << QByteArray("serial;ip\nAPPLY-000706;198.18.9.1\nAPPLY-000707;198.18.9.1\n")
        << u"rows 2 and 3, column ip: both give 198.18.9.1"_s;
    QTest::newRow("one serial for two rows") << QByteArray("serial,dhcp\nAPPLY-000706,on\nAPPLY-000706,off\n")
                                             << u"rows 2 and 3, column serial"_s;
}

void TestCliPlansLab::refusedPlans()
{
    QFETCH(QByteArray, plan);
    QFETCH(QString, expected);
    const QString file = m_lab.writeFile(u"refused.csv"_s, plan);
    // Counts requests of every kind, not only writes, so even a read sent before the refusal would
    // fail the test.
    const qsizetype before = CliLab::received(kFleet, u"APPLY-000706"_s).size();
    const ProcessRun run = m_lab.run({u"apply"_s, file});
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(expected), qPrintable(run.err));
    QCOMPARE(CliLab::received(kFleet, u"APPLY-000706"_s).size(), before);
}

void TestCliPlansLab::planInBothModes()
{
    // As a spreadsheet in a German locale writes it: semicolons, its own
    // capitals, a byte order mark.
    const QString plan = m_lab.writeFile(u"site.csv"_s,
                                         "\xEF\xBB\xBFSerial;DNS-Name\n"
                                         "APPLY-000706;apply-new\n"
                                         "GHOST-000799;ghost\n"
                                         "APPLY-000708;mute\n"
                                         "APPLY-000707;same-name\n");
    // The four rows cover one change, an unknown device, a device whose configuration cannot be
    // read and one that already has the wanted name. A failed row must not stop the rows after it.
    const ProcessRun dry = m_lab.run({u"apply"_s, plan, u"--dry-run"_s});
    QCOMPARE(dry.exitCode, 1);
    QVERIFY2(dry.out.contains(u"row 2: APPLY-000706: would change: dns-name: apply-old -> apply-new"_s),
             qPrintable(dry.out));
    QVERIFY(dry.out.contains(u"row 3: GHOST-000799: failed: not found"_s));
    QVERIFY(dry.out.contains(u"row 4: APPLY-000708: failed: the network configuration could not be read"_s));
    QVERIFY(dry.out.contains(u"row 5: APPLY-000707: unchanged"_s));
    QVERIFY(dry.out.contains(u"4 rows: 1 would change, 1 unchanged, 2 failed"_s));
    // The dry run read the old name from the device but must not have written anything.
    QCOMPARE(setConfigs(u"APPLY-000706"_s), 0);

    const ProcessRun json = m_lab.run({u"apply"_s, plan, u"--dry-run"_s, u"--json"_s});
    QCOMPARE(json.exitCode, 1);
    const QJsonArray rows = QJsonDocument::fromJson(json.out.toUtf8()).array();
    // Failed rows have an entry too, so four are expected. The check also guards the indexing
    // below, where rows[0] is row 2 of the plan.
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows[0][u"status"_s].toString(), u"would change"_s);
    // A missing member gives an empty string here, so a change in the JSON shape fails the
    // comparison instead of crashing.
    QCOMPARE(rows[0][u"changes"_s][0][u"current"_s].toString(), u"apply-old"_s);
    QCOMPARE(rows[3][u"status"_s].toString(), u"unchanged"_s);

    const ProcessRun applied = m_lab.run({u"apply"_s, plan});
    QCOMPARE(applied.exitCode, 1);
    QVERIFY2(applied.out.contains(
                 u"row 2: APPLY-000706: changed: Orvu-Tile APPLY-000706: Network settings were successfully updated."_s),
             qPrintable(applied.out));
    QVERIFY(applied.out.contains(u"row 3: GHOST-000799: failed: not found"_s));
    QVERIFY(applied.out.contains(u"row 4: APPLY-000708: failed"_s));
    QVERIFY(applied.out.contains(u"row 5: APPLY-000707: unchanged"_s));
    QVERIFY(applied.out.contains(u"4 rows: 1 changed, 1 unchanged, 2 failed"_s));
    // One write in total after three runs, so neither dry run sent any.
    QCOMPARE(setConfigs(u"APPLY-000706"_s), 1);
    // A row whose values already match sends no write, even in the real run.
    QCOMPARE(setConfigs(u"APPLY-000707"_s), 0);
}

void TestCliPlansLab::deviceTextsAreInert()
{
    const ProcessRun csv = m_lab.run({u"scan"_s, u"--csv"_s, u"--filter"_s, u"MARKUP"_s, u"--timeout"_s, u"1"_s});
    QCOMPARE(csv.exitCode, 0);
    // Spreadsheets take a field that begins with "=" as a formula. The apostrophe in front keeps
    // "=1+2" as text, while the markup passes through as it is.
    QVERIFY2(csv.out.contains(u"MARKUP-000705,<b>Hub</b>,'=1+2,"_s), qPrintable(csv.out));

    const ProcessRun table = m_lab.run({u"scan"_s, u"--filter"_s, u"MARKUP"_s, u"--timeout"_s, u"1"_s});
    QVERIFY(table.out.contains(u"<b>Hub</b>"_s));

    const ProcessRun params = m_lab.run({u"params"_s, u"MARKUP-000705"_s});
    QCOMPARE(params.exitCode, 0);
    QVERIFY2(params.out.contains(u"Name <i>x</i>"_s), qPrintable(params.out));
    // An escape sequence in a parameter's name is shown, not obeyed.
    QVERIFY2(params.out.contains(u"\\x1b[31mred"_s), qPrintable(params.out));
    QVERIFY(!params.out.contains(QChar(0x1b)));
}

// Places the common options behind the subcommand and checks that each takes effect. A quiet time
// of 1 second must still be enough to list the devices.
void TestCliPlansLab::commonOptionsAfterTheCommand()
{
    const ProcessRun run = m_lab.run({u"scan"_s, u"--verbose"_s, u"--timeout"_s, u"1"_s, u"--no-prompt"_s});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // The diagnostic lines are on, and the quiet time is the one asked for.
    QVERIFY2(run.err.contains(u"Received no data in 1 seconds"_s), qPrintable(run.err));
    QVERIFY(run.out.contains(u"APPLY-000706"_s));
}

KELVARION_LAB_TEST_MAIN(TestCliPlansLab)
#include "tst_cli_plans_lab.moc"
