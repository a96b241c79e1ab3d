// Devices one router away, which no broadcast or multicast reaches: found
// through search addresses given for one run or remembered, and reached by
// unicast for every later operation. Malformed or oversized entries, and
// lists that together name too many addresses, are refused before anything
// is sent.
#include "labtest.h"
#include "processrun.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Segment 3 of the lab, behind its router.
const QString kHub = u"HUB3-030101"_s;
const QString kHubAddress = u"198.19.130.11"_s;
const QString kTile = u"TILE-030202"_s;
const QString kTileAddress = u"198.19.131.12"_s;
// Has no address constant because this tile reports kTileAddress as its own; tests reach it
// through the /28 block, and the range ending at .12 leaves it out.
const QString kOtherTile = u"TILE-030203"_s;
} // namespace

// Qt Test runs the slots in the order declared here, and several depend on it: the early ones
// check that no settings.ini exists, so they must come before the slots that remember addresses.
// Device changes such as the new DNS name are not undone afterwards.
class TestSearchAddressesLab : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void refusedBeforeAnythingIsSent_data();
    void refusedBeforeAnythingIsSent();
    void hiddenFromTheInterfaceSearches();
    void foundByAddressAndByRange_data();
    void foundByAddressAndByRange();
    void rememberedListJoinsEveryScan();
    void rememberedListOverTheBound();
    void addressConflictsFlaggedAndRefused();
    void networkSettingsThroughTheRouter();
    void parametersWithAKeyThroughTheRouter();
    // Last: the device restarts into its new firmware.
    void firmwareUploadThroughTheRouter();

private:
    // Runs the command line tool once, as a process of its own; what carries over between runs is
    // only what lies on disk or in the devices.
    ProcessRun cli(const QStringList &args);

    // Holds the key file and the tool's configuration for the whole class, so a list remembered in
    // one slot is still there in the next unless it is removed.
    QTemporaryDir m_dir;
    QString m_hubKey;
};

void TestSearchAddressesLab::initTestCase()
{
    KELVARION_SKIP_WITHOUT_LAB();
    QVERIFY(m_dir.isValid());
    QFile key(m_dir.filePath(u"hub.key"_s));
    QVERIFY(key.open(QIODevice::WriteOnly));
    // The local QFile closes at the end of this slot, which flushes the key to disk before a later
    // run reads it by path.
    key.write("annex secret\n");
    m_hubKey = key.fileName();
}

ProcessRun TestSearchAddressesLab::cli(const QStringList &args)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Points the tool at config/kelvarion/settings.ini under m_dir, so the tests neither read nor
    // change the list of the user running them.
    environment.insert(u"XDG_CONFIG_HOME"_s, m_dir.filePath(u"config"_s));
    environment.insert(u"LANG"_s, u"C.UTF-8"_s);
    // LC_ALL, LC_MESSAGES and LANGUAGE take precedence over LANG and could translate the messages
    // the tests compare. A key inherited from the shell could spoil the check that a run without
    // one exits with 4.
    for (const auto &name : {u"LC_ALL"_s, u"LC_MESSAGES"_s, u"LANGUAGE"_s, u"KELVARION_KEY"_s,
                            u"KELVARION_HEX_KEY"_s})
        environment.remove(name);
    process.setProcessEnvironment(environment);
    // With no input to read, a prompt meets end of file instead of waiting for someone to type.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QStringLiteral(KELVARION_CLI), args);
    return finishRun(process, 90000);
}

void TestSearchAddressesLab::refusedBeforeAnythingIsSent_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("reason");

    // Each row pairs a command line with a piece of the expected error text. The commands vary on
    // purpose: scan, info, restart and search-addresses must all refuse bad entries.
    QTest::newRow("block larger than a /16")
        << QStringList{u"scan"_s, u"--address"_s, u"198.19.0.0/15"_s} << u"Larger than a /16"_s;
    // Both ends count, so this range holds 65537 addresses, one more than a /16 spans.
    QTest::newRow("range larger than a /16")
        << QStringList{u"scan"_s, u"--address"_s, u"198.18.0.0-198.19.0.0"_s} << u"Larger than a /16"_s;
    QTest::newRow("three octets")
        << QStringList{u"scan"_s, u"--address"_s, u"198.19.130"_s} << u"Not an address"_s;
    QTest::newRow("range running backwards")
        << QStringList{u"info"_s, kHub, u"--address"_s, u"198.19.131.20-198.19.131.1"_s}
        << u"ends before it starts"_s;
    // The good entry comes first, so the row shows that one bad entry refuses the whole command
    // rather than being skipped while the hub restarts.
    QTest::newRow("one good, one multicast")
        << QStringList{u"restart"_s, kHub, u"--address"_s, kHubAddress, u"--address"_s, u"224.0.0.1"_s}
        << u"Not a device address"_s;
    // An IPv4 prefix has at most 32 bits; the entry has to fail when it is added, not at a later
    // scan.
    QTest::newRow("remembered entry malformed")
        << QStringList{u"search-addresses"_s, u"add"_s, u"198.19.130.0/33"_s} << u"Not an address"_s;
    QTest::newRow("removing what is not there")
        << QStringList{u"search-addresses"_s, u"remove"_s, u"198.19.9.9"_s} << u"not among"_s;
    // Each block is allowed alone; only the sum is too large. Network and broadcast addresses are
    // not counted: 65534 + 254 = 65788, above 65536.
    QTest::newRow("entries together over the bound")
        << QStringList{u"scan"_s, u"--address"_s, u"198.19.0.0/16"_s, u"--address"_s,
                       u"198.18.0.0/24"_s}
        << u"65788 addresses in all, more than a scan may ask (65,536)"_s;
}

void TestSearchAddressesLab::refusedBeforeAnythingIsSent()
{
    QFETCH(QStringList, args);
    QFETCH(QString, reason);
    // Without --verbose, the missing "Scanning" line below would prove nothing.
    const ProcessRun run = cli(QStringList{u"--verbose"_s} + args);
    QVERIFY2(run.exitCode == 2, qPrintable(u"exit %1\n%2"_s.arg(run.exitCode).arg(run.err)));
    QVERIFY2(run.err.contains(reason), qPrintable(run.err));
    // The diagnostic lines would show a scan or a request.
    QVERIFY2(!run.err.contains(u"Scanning"_s), qPrintable(run.err));
    // Holds for the search-addresses rows too: a refused add or remove must not even create the
    // file.
    QVERIFY(!QFile::exists(m_dir.filePath(u"config/kelvarion/settings.ini"_s)));
}

void TestSearchAddressesLab::hiddenFromTheInterfaceSearches()
{
    // Needs an empty remembered list, since a remembered segment 3 address would bring its devices
    // into this scan.
    const ProcessRun run = cli({u"scan"_s, u"--csv"_s});
    QCOMPARE(run.exitCode, 0);
    // Segment 1 answers; segment 3 does not hear the broadcast.
    QVERIFY2(run.out.contains(u"HUB3-000101"_s), qPrintable(run.out));
    QVERIFY2(!run.out.contains(u"-0301"_s) && !run.out.contains(u"-0302"_s), qPrintable(run.out));
}

void TestSearchAddressesLab::foundByAddressAndByRange_data()
{
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<QStringList>("found");
    QTest::addColumn<QStringList>("notFound");

    // The comma after a serial number matches the end of its CSV field, so a longer serial number
    // starting the same way would not pass.
    QTest::newRow("one address") << QStringList{kHubAddress} << QStringList{kHub + u',', kHubAddress}
                                 << QStringList{kTile, kOtherTile};
    // Spaces around the dash are accepted, and the upper end is included: the tile sits exactly at
    // .12.
    QTest::newRow("a range") << QStringList{u"198.19.131.1 - 198.19.131.12"_s}
                             << QStringList{kTile + u',', kTileAddress} << QStringList{kHub, kOtherTile};
    QTest::newRow("a block and an address")
        << QStringList{u"198.19.131.0/28"_s, kHubAddress}
        << QStringList{kHub + u',', kTile + u',', kOtherTile + u','} << QStringList{};
}

void TestSearchAddressesLab::foundByAddressAndByRange()
{
    QFETCH(QStringList, addresses);
    QFETCH(QStringList, found);
    QFETCH(QStringList, notFound);
    QStringList args{u"scan"_s, u"--csv"_s};
    for (const QString &address : addresses)
        args << u"--address"_s << address;
    const ProcessRun run = cli(args);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    for (const QString &text : found)
        QVERIFY2(run.out.contains(text), qPrintable(text + u" missing in\n"_s + run.out));
    for (const QString &text : notFound)
        QVERIFY2(!run.out.contains(text), qPrintable(text + u" listed in\n"_s + run.out));
    // An address for one run is not remembered.
    QVERIFY(!QFile::exists(m_dir.filePath(u"config/kelvarion/settings.ini"_s)));
}

void TestSearchAddressesLab::rememberedListJoinsEveryScan()
{
    // The hub is covered only by the block and the tile only by its single address, so the scan
    // below proves that both kinds of entry are used.
    QCOMPARE(cli({u"search-addresses"_s, u"add"_s, u"198.19.130.0/24"_s}).exitCode, 0);
    QCOMPARE(cli({u"search-addresses"_s, u"add"_s, kTileAddress}).exitCode, 0);
    // Adding it twice keeps one.
    QCOMPARE(cli({u"search-addresses"_s, u"add"_s, kTileAddress}).exitCode, 0);
    ProcessRun list = cli({u"search-addresses"_s, u"list"_s});
    QCOMPARE(list.exitCode, 0);
    // Entries come back as they were given, one per line; the block is not expanded into
    // addresses.
    QCOMPARE(list.out, u"198.19.130.0/24\n%1\n"_s.arg(kTileAddress));

    QFile settings(m_dir.filePath(u"config/kelvarion/settings.ini"_s));
    QVERIFY(settings.open(QIODevice::ReadOnly));
    // Pins down the section and key name, which the next slot relies on when it writes the file by
    // hand.
    const QString text = QString::fromUtf8(settings.readAll());
    QVERIFY2(text.contains(u"[search]"_s) && text.contains(u"addresses="_s), qPrintable(text));

    const ProcessRun scan = cli({u"scan"_s, u"--csv"_s});
    QCOMPARE(scan.exitCode, 0);
    QVERIFY2(scan.out.contains(kHub) && scan.out.contains(kTile), qPrintable(scan.out));
    // The other tile is in neither entry, so a remembered address must not widen to its
    // neighbours.
    QVERIFY2(!scan.out.contains(kOtherTile), qPrintable(scan.out));

    QCOMPARE(cli({u"search-addresses"_s, u"remove"_s, u"198.19.130.0/24"_s}).exitCode, 0);
    QCOMPARE(cli({u"search-addresses"_s, u"remove"_s, kTileAddress}).exitCode, 0);
    list = cli({u"search-addresses"_s, u"list"_s});
    QCOMPARE(list.out, QString());
    // Scans once more because an empty list alone would not show that the search stopped.
    QVERIFY(!cli({u"scan"_s, u"--csv"_s}).out.contains(kHub));
}

// A list in settings.ini that names too many addresses is kept, listed and
// not searched, and said once; one that would grow over the bound is refused.
void TestSearchAddressesLab::rememberedListOverTheBound()
{
    const QString settingsPath = m_dir.filePath(u"config/kelvarion/settings.ini"_s);
    // Writes the file directly, since the tool refuses to build a list over the bound. QFile
    // creates no directories, so config/kelvarion must already exist from the slot before. The
    // file closes when the lambda returns, before the next run reads it.
    const auto writeList = [&](const QStringList &entries) {
        QFile settings(settingsPath);
        QVERIFY(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
        settings.write("[search]\naddresses=" + entries.join(u", "_s).toUtf8() + '\n');
    };
    QStringList entries{u"198.19.131.0/24"_s};
    for (int i = 0; i < 200; ++i)
        entries << u"10.%1.0.0/16"_s.arg(i);
    writeList(entries);
    // The 200 blocks give 200 × 65534 = 13106800, and the /24 adds 254, which makes 13107054.
    const QString unused = u"name 13107054 addresses, more than a scan may ask (65,536): none "
                           "of them is searched"_s;

    // The warning goes to standard error and the exit code stays 0, so a script reading the list
    // from standard output gets just the entries.
    const ProcessRun list = cli({u"search-addresses"_s, u"list"_s});
    QCOMPARE(list.exitCode, 0);
    QCOMPARE(list.out, entries.join(u'\n') + u'\n');
    QVERIFY2(list.err.contains(unused), qPrintable(list.err));

    const ProcessRun add = cli({u"search-addresses"_s, u"add"_s, kHubAddress});
    QCOMPARE(add.exitCode, 2);
    QVERIFY2(add.err.contains(u"more than a scan may ask"_s), qPrintable(add.err));

    // Only this run's address is searched, and the list is said once.
    const ProcessRun scan = cli({u"scan"_s, u"--csv"_s, u"--address"_s, kHubAddress});
    QVERIFY2(scan.exitCode == 0, qPrintable(scan.err));
    QVERIFY2(scan.out.contains(kHub) && !scan.out.contains(kTile), qPrintable(scan.out));
    QCOMPARE(scan.err.count(unused), 1);

    // Within the bound the list is searched again; this run's entries count
    // with it.
    writeList({u"198.19.0.0/16"_s});
    // The remembered /16 counts 65534 and the /29 adds 6, so 65540 exceeds the bound by 4, though
    // each would pass alone.
    const ProcessRun over = cli({u"--verbose"_s, u"scan"_s, u"--address"_s, u"10.0.0.0/29"_s});
    QCOMPARE(over.exitCode, 2);
    QVERIFY2(over.err.contains(u"--address: 65540 addresses in all"_s), qPrintable(over.err));
    QVERIFY2(!over.err.contains(u"Scanning"_s), qPrintable(over.err));
    const ProcessRun grow = cli({u"search-addresses"_s, u"add"_s, u"198.20.0.0/24"_s});
    QCOMPARE(grow.exitCode, 2);
    // The refused add must leave the stored list as it was.
    QCOMPARE(cli({u"search-addresses"_s, u"list"_s}).out, u"198.19.0.0/16\n"_s);
    // Later slots need the list gone: with the /16 still remembered, their /28 would bring the
    // total to 65534 + 14 = 65548 and the scan would be refused.
    QVERIFY(QFile::remove(settingsPath));
}

void TestSearchAddressesLab::addressConflictsFlaggedAndRefused()
{
    // The second tile reports the first one's address.
    const QStringList tiles{u"--address"_s, u"198.19.131.0/28"_s};
    const ProcessRun table = cli(QStringList{u"scan"_s} + tiles);
    QCOMPARE(table.exitCode, 0);
    for (const QString &serial : {kTile, kOtherTile}) {
        // Exactly one line may carry each serial number, so the table flags the conflict without
        // naming the other device; the JSON form names it.
        const auto row = table.out.split(u'\n').filter(serial);
        QCOMPARE(row.size(), 1);
        QVERIFY2(row.first().contains(u"ip-conflict"_s), qPrintable(table.out));
    }
    const ProcessRun json =
        cli(QStringList{u"scan"_s, u"--json"_s, u"--filter"_s, u"198.19.131."_s} + tiles);
    // Output that is not valid JSON gives an empty array here, and the size check then fails.
    const QJsonArray devices = QJsonDocument::fromJson(json.out.toUtf8()).array();
    QCOMPARE(devices.size(), 2);
    for (const QJsonValue &device : devices) {
        const QJsonObject object = device.toObject();
        const QString other = object[u"serialNumber"_s].toString() == kTile ? kOtherTile : kTile;
        QCOMPARE(object[u"ipConflict"_s].toBool(), true);
        // Compares the whole array, so a device listed as conflicting with itself would fail too.
        QCOMPARE(object[u"ipConflictWith"_s].toArray(), QJsonArray{other});
    }

    // A planned address that the hub uses is refused, and nothing is sent.
    const ProcessRun refused = cli({u"network"_s, kTile, u"--address"_s, kTileAddress, u"--address"_s,
                                    kHubAddress, u"--ip"_s, kHubAddress});
    QCOMPARE(refused.exitCode, 2);
    QVERIFY2(refused.err.contains(u"%1 is already used by %2"_s.arg(kHubAddress, kHub)),
             qPrintable(refused.err));
    // Asks the tile again at its old address: an answer there that still reports that address
    // shows the refused change never reached it.
    const ProcessRun info = cli({u"info"_s, kTile, u"--address"_s, kTileAddress, u"--json"_s});
    QVERIFY2(info.out.contains(kTileAddress) && !info.out.contains(kHubAddress), qPrintable(info.out));
}

void TestSearchAddressesLab::networkSettingsThroughTheRouter()
{
    // Changes only the DNS name, so the tile stays reachable at the same address for the check
    // that follows.
    const ProcessRun run = cli({u"network"_s, kTile, u"--address"_s, kTileAddress, u"--dns-name"_s,
                                u"tile-moved"_s});
    QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
    QVERIFY2(run.out.contains(u"Network settings were successfully updated"_s), qPrintable(run.out));
    const ProcessRun info = cli({u"info"_s, kTile, u"--address"_s, kTileAddress});
    QVERIFY2(info.out.contains(u"tile-moved"_s), qPrintable(info.out + info.err));
}

void TestSearchAddressesLab::parametersWithAKeyThroughTheRouter()
{
    // No key and no prompt allowed: this ends with exit code 4, distinct from the 2 used for
    // refused arguments.
    const ProcessRun missing = cli({u"params"_s, kHub, u"--address"_s, kHubAddress, u"--no-prompt"_s});
    QCOMPARE(missing.exitCode, 4);
    const ProcessRun write = cli({u"params"_s, kHub, u"--address"_s, kHubAddress, u"--key-file"_s,
                                  m_hubKey, u"--set"_s, u"5=Annex East"_s});
    QVERIFY2(write.exitCode == 0, qPrintable(write.out + write.err));
    // Reads the value back in a separate run, so it cannot come from anything the writing process
    // still held.
    const ProcessRun read = cli({u"params"_s, kHub, u"--address"_s, kHubAddress, u"--key-file"_s,
                                 m_hubKey, u"--json"_s});
    QVERIFY2(read.exitCode == 0, qPrintable(read.err));
    QVERIFY2(read.out.contains(u"Annex East"_s), qPrintable(read.out));
}

void TestSearchAddressesLab::firmwareUploadThroughTheRouter()
{
    // Uses the key file from initTestCase, as the parameter runs do; the upload goes to the same
    // hub they wrote to.
    const ProcessRun run = cli({u"firmware"_s, kHub, QStringLiteral(KELVARION_FIRMWARE),
                                u"--address"_s, kHubAddress, u"--key-file"_s, m_hubKey});
    QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
    QVERIFY2(run.out.contains(u"Firmware successfully uploaded"_s), qPrintable(run.out));
}

KELVARION_LAB_TEST_MAIN(TestSearchAddressesLab)
#include "tst_searchaddresses_lab.moc"
