// The values a device would take and then be out of reach with: judged the
// same way for the window's form, `network` and `apply`.
#include "messagecatalogue.h"
#include "networkrules.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Dereferences the parse result unchecked, so it is meant for well-formed literals only.
Ipv4Address ip(const char *text)
{
    return *Ipv4Address::fromString(QString::fromLatin1(text));
}

// A device on 198.18.0.0/16 with a gateway, no DHCP.
NetworkConfiguration lab()
{
    // The starting point for most rows: sound in itself, so any problem reported comes from what a
    // row changes. The two DNS servers and the DHCP and Auto IP switches keep their defaults.
    NetworkConfiguration c;
    c.ipAddress = ip("198.18.0.11");
    c.subnetMask = ip("255.255.0.0");
    c.defaultGateway = ip("198.18.0.1");
    c.dnsName = u"hub"_s;
    return c;
}

// One problem as "field:reason", with "!" after the field when it may be
// overridden.
QString shown(const NetworkProblem &p)
{
    // Indexed by the numeric value of the problem's field, so the order must match that enum. A
    // field added there needs its name at the same position here, or the lookup yields a wrong
    // name or runs past the end.
    static const char *const names[] = {"ip", "mask", "gateway", "dns1", "dns2", "dhcp", "autoip",
                                        "dns-name"};
    return QString::fromLatin1(names[int(p.field)]) + (p.overridable ? u"!"_s : QString()) + u':'
           + p.reason;
}
} // namespace

Q_DECLARE_METATYPE(NetworkConfiguration)

class TestNetworkRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void plannedChanges_data();
    void plannedChanges();
    void valuesAlone_data();
    void valuesAlone();
    void reasonsFollowTheLanguage();

private:
    // Loaded once in initTestCase, which Qt Test runs before the other slots, and then shared by
    // the tests that expect English reasons.
    MessageCatalogue m_english;
};

void TestNetworkRules::initTestCase()
{
    // A fixed language keeps the expected sentences independent of the machine's locale.
    m_english.load(u"en"_s);
}

void TestNetworkRules::plannedChanges_data()
{
    QTest::addColumn<NetworkConfiguration>("current");
    QTest::addColumn<NetworkConfiguration>("planned");
    QTest::addColumn<QStringList>("expected");

    // Applies one change to a fresh copy of lab(), so rows do not affect each other and each shows
    // just the values that matter to it.
    const auto with = [](auto change) {
        NetworkConfiguration c = lab();
        change(c);
        return c;
    };
    QTest::newRow("sound change") << lab() << with([](auto &c) { c.ipAddress = ip("198.18.0.50"); })
                                  << QStringList();
    QTest::newRow("non-contiguous mask")
        << lab() << with([](auto &c) { c.subnetMask = ip("255.0.255.0"); })
        << QStringList{u"mask:A subnet mask is a run of ones followed by zeros, such as 255.255.255.0"_s};
    QTest::newRow("address 0.0.0.0 without DHCP")
        << lab() << with([](auto &c) { c.ipAddress = ip("0.0.0.0"); })
        << QStringList{u"ip:Without DHCP or Auto IP the device needs an address other than 0.0.0.0"_s};
    QTest::newRow("address 0.0.0.0 with DHCP")
        << lab() << with([](auto &c) { c.ipAddress = ip("0.0.0.0"); c.dhcp = true; }) << QStringList();
    QTest::newRow("address 0.0.0.0 with Auto IP")
        << lab() << with([](auto &c) { c.ipAddress = ip("0.0.0.0"); c.autoIp = true; }) << QStringList();
    const NetworkConfiguration dhcpOnly = with([](auto &c) {
        c.ipAddress = ip("0.0.0.0");
        c.subnetMask = ip("0.0.0.0");
        c.defaultGateway = ip("0.0.0.0");
        c.dhcp = true;
    });
    QTest::newRow("DHCP switched off with no address to fall back on")
        << dhcpOnly << [&] { auto c = dhcpOnly; c.dhcp = false; return c; }()
        << QStringList{u"dhcp:Without DHCP or Auto IP the device needs an address other than 0.0.0.0"_s};
    QTest::newRow("multicast address")
        << lab() << with([](auto &c) { c.ipAddress = ip("224.0.0.5"); })
        << QStringList{u"ip:A multicast address cannot be a device's address"_s};
    QTest::newRow("loopback address") << lab() << with([](auto &c) { c.ipAddress = ip("127.0.0.1"); })
                                      << QStringList{u"ip:A loopback address (127.x.x.x) never leaves the device"_s};
    QTest::newRow("limited broadcast")
        << lab() << with([](auto &c) { c.ipAddress = ip("255.255.255.255"); })
        << QStringList{u"ip:This address is reserved and cannot be a device's address"_s};
    QTest::newRow("subnet's broadcast address")
        << lab() << with([](auto &c) { c.ipAddress = ip("198.18.255.255"); })
        << QStringList{u"ip:This is the broadcast address of the subnet 198.18.0.0/16"_s};
    // The mask makes the difference: /25 leaves seven host bits, and 127 sets them all. Under
    // lab()'s /16 the same address would be an ordinary host.
    QTest::newRow("a narrower mask makes the address the broadcast one")
        << lab() << with([](auto &c) { c.ipAddress = ip("198.18.0.127"); c.subnetMask = ip("255.255.255.128"); })
        << QStringList{u"ip:This is the broadcast address of the subnet 198.18.0.0/25"_s};
    QTest::newRow("subnet's own address") << lab() << with([](auto &c) { c.ipAddress = ip("198.18.0.0"); })
                                          << QStringList{u"ip:This is the address of the subnet 198.18.0.0/16 itself"_s};
    QTest::newRow("a /31 has no broadcast address")
        << lab()
        << with([](auto &c) {
               c.ipAddress = ip("198.18.0.1");
               c.subnetMask = ip("255.255.255.254");
               c.defaultGateway = ip("198.18.0.0");
           })
        << QStringList();
    // Expected with "!", so it can be overridden, unlike the address and mask problems above.
    QTest::newRow("gateway outside the subnet")
        << lab() << with([](auto &c) { c.defaultGateway = ip("10.0.0.1"); })
        << QStringList{u"gateway!:The gateway lies outside the device's subnet 198.18.0.0/16"_s};
    QTest::newRow("a new address leaves the gateway outside")
        << lab() << with([](auto &c) { c.ipAddress = ip("198.19.0.5"); })
        << QStringList{u"gateway!:The gateway lies outside the device's subnet 198.19.0.0/16"_s};
    QTest::newRow("no gateway at all") << lab() << with([](auto &c) { c.defaultGateway = ip("0.0.0.0"); })
                                       << QStringList();
    QTest::newRow("DNS name starting with a hyphen")
        << lab() << with([](auto &c) { c.dnsName = u"-hub"_s; })
        << QStringList{u"dns-name:A DNS name cannot start or end with a hyphen"_s};
    QTest::newRow("DNS name ending with a hyphen") << lab() << with([](auto &c) { c.dnsName = u"hub-"_s; })
                                                   << QStringList{u"dns-name:A DNS name cannot start or end with a hyphen"_s};
    QTest::newRow("hyphen inside a DNS name") << lab() << with([](auto &c) { c.dnsName = u"hub-3"_s; })
                                              << QStringList();
    // What the device already has is its own affair; a change elsewhere
    // is not held up by it.
    const NetworkConfiguration odd = with([](auto &c) {
        c.subnetMask = ip("255.0.255.0");
        c.defaultGateway = ip("10.0.0.1");
        c.dnsName = u"-odd"_s;
    });
    // Mask, gateway and name are each odd, but equal in both configurations. Only the DNS server
    // differs, so the list has to be empty.
    QTest::newRow("oddities the change leaves alone")
        << odd << [&] { auto c = odd; c.preferredDNS = ip("198.18.0.2"); return c; }() << QStringList();
    // The lists are compared in order, so this also fixes that the mask is reported before the
    // name.
    QTest::newRow("several at once")
        << lab() << with([](auto &c) { c.subnetMask = ip("255.255.0.255"); c.dnsName = u"-x"_s; })
        << QStringList{u"mask:A subnet mask is a run of ones followed by zeros, such as 255.255.255.0"_s,
                       u"dns-name:A DNS name cannot start or end with a hyphen"_s};
}

void TestNetworkRules::plannedChanges()
{
    QFETCH(NetworkConfiguration, current);
    QFETCH(NetworkConfiguration, planned);
    QFETCH(QStringList, expected);
    QStringList problems;
    for (const NetworkProblem &p : networkSettingsProblems(current, planned, m_english))
        problems << shown(p);
    // Compares the whole list, so an extra problem fails a row just as an absent one does.
    QCOMPARE(problems, expected);
}

void TestNetworkRules::valuesAlone_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("deviceAddress");
    QTest::addColumn<bool>("mask");

    QTest::newRow("0.0.0.0") << u"0.0.0.0"_s << true << true;
    QTest::newRow("255.255.255.0") << u"255.255.255.0"_s << false << true;
    QTest::newRow("255.0.255.0") << u"255.0.255.0"_s << false << false;
    QTest::newRow("0.255.255.255") << u"0.255.255.255"_s << false << false;
    QTest::newRow("255.255.255.255") << u"255.255.255.255"_s << false << true;
    QTest::newRow("0.1.2.3") << u"0.1.2.3"_s << false << false;
    QTest::newRow("223.255.255.254") << u"223.255.255.254"_s << true << false;
    QTest::newRow("239.1.1.1") << u"239.1.1.1"_s << false << false;
    QTest::newRow("240.0.0.1") << u"240.0.0.1"_s << false << false;
    // A single one followed by zeros is a valid /1 mask, and 128.x.x.x is also an ordinary address
    // range.
    QTest::newRow("128.0.0.0") << u"128.0.0.0"_s << true << true;
}

void TestNetworkRules::valuesAlone()
{
    QFETCH(QString, address);
    QFETCH(bool, deviceAddress);
    QFETCH(bool, mask);
    const Ipv4Address value = *Ipv4Address::fromString(address);
    // Both functions return a problem or nothing, so the negation turns "nothing wrong" into the
    // true of the table.
    QCOMPARE(!ipAddressProblem(value, m_english), deviceAddress);
    QCOMPARE(!subnetMaskProblem(value, m_english), mask);
}

void TestNetworkRules::reasonsFollowTheLanguage()
{
    // A catalogue of its own, so that m_english stays English for the other tests.
    MessageCatalogue german;
    german.load(u"de_DE"_s);
    NetworkConfiguration planned = lab();
    planned.defaultGateway = ip("10.0.0.1");
    const auto problems = networkSettingsProblems(lab(), planned, german);
    // QCOMPARE leaves the function when it fails, so problems[0] is not read from an empty list.
    QCOMPARE(problems.size(), 1);
    // The subnet comes before "des Geräts" here but at the very end in English, so it has to be
    // filled in wherever the translation places it.
    QCOMPARE(problems[0].reason, u"Das Gateway liegt außerhalb des Subnetzes 198.18.0.0/16 des Geräts"_s);
}

QTEST_GUILESS_MAIN(TestNetworkRules)
#include "tst_networkrules.moc"
