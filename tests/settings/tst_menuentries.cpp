// Which entries a device's settings page offers, by device type and
// protocol version.
#include "menuentries.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Checks menuEntriesFor() as a decision table: a row gives a device type and a protocol version,
// and the six flags expected for them. The type is matched by prefix, for some types by its ending
// too, and the version matters only for types not listed. The macro lets a whole MenuEntries be a
// table column.
Q_DECLARE_METATYPE(MenuEntries)

class TestMenuEntries : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decisionTable_data();
    void decisionTable();
};

void TestMenuEntries::decisionTable_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("protocolVersion");
    QTest::addColumn<MenuEntries>("expected");

    //                                specific network key   restart reset  firmware
    const MenuEntries networkOnly{false, true, false, false, false, false};
    const MenuEntries nothing{};
    const MenuEntries bridge{false, true, false, true, true, true};
    const MenuEntries allButSpecific{false, true, true, true, true, true};
    const MenuEntries all{true, true, true, true, true, true};

    QTest::newRow("Hub2") << u"Orvu-Hub2"_s << 4 << networkOnly;
    QTest::newRow("Hub2 with more after the prefix") << u"Orvu-Hub2-Pro-X"_s << 7 << networkOnly;
    QTest::newRow("Dock") << u"Orvu-Dock 4"_s << 4 << networkOnly;
    QTest::newRow("Hub3 App") << u"Orvu-Hub3 App"_s << 4 << networkOnly;
    // Hub3 is offered something only with the exact ending App; another ending or another case
    // gives an empty menu, not the entries of an unlisted type.
    QTest::newRow("Hub3 other ending") << u"Orvu-Hub3"_s << 4 << nothing;
    QTest::newRow("Hub3 app lower case") << u"Orvu-Hub3 app"_s << 4 << nothing;
    QTest::newRow("Quilt RS") << u"Quilt-RS"_s << 4 << nothing;
    QTest::newRow("Quilt other ending") << u"Quilt-Panel"_s << 4 << networkOnly;
    QTest::newRow("Bridge") << u"Orvu-Bridge"_s << 4 << bridge;
    // The same entries as with protocol 4: for a listed type the version changes nothing.
    QTest::newRow("Bridge protocol 3") << u"Orvu-Bridge L"_s << 3 << bridge;
    // This row and the next differ only in the version: specific settings come with 4, not with 3.
    QTest::newRow("unlisted, protocol 3") << u"Orvu-Tile"_s << 3 << allButSpecific;
    QTest::newRow("unlisted, protocol 4") << u"Orvu-Tile"_s << 4 << all;
    QTest::newRow("prefix is case-sensitive") << u"orvu-hub2"_s << 4 << all;
    QTest::newRow("prefix must come first") << u"My Orvu-Hub2"_s << 5 << all;
    // An empty type matches no prefix and is treated as unlisted; version 0 counts as old, like 3.
    QTest::newRow("empty type") << QString() << 0 << allButSpecific;
}

void TestMenuEntries::decisionTable()
{
    QFETCH(QString, type);
    QFETCH(int, protocolVersion);
    QFETCH(MenuEntries, expected);

    UdpDevice device;
    device.deviceType = type;
    device.protocolVersion = protocolVersion;
    const MenuEntries entries = menuEntriesFor(device);
    // Compared flag by flag, so a failure names the entry that differs.
    QCOMPARE(entries.specificSettings, expected.specificSettings);
    QCOMPARE(entries.networkSettings, expected.networkSettings);
    QCOMPARE(entries.securityKey, expected.securityKey);
    QCOMPARE(entries.restart, expected.restart);
    QCOMPARE(entries.factoryReset, expected.factoryReset);
    QCOMPARE(entries.firmwareUpload, expected.firmwareUpload);
}

// No widgets here, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestMenuEntries)
#include "tst_menuentries.moc"
