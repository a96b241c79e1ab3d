// Search-address entries: the three forms, the /16 bound and the entries
// refused before a scan could send to them.
#include "searchaddresses.h"

#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(SearchEntryProblem)

namespace {
Ipv4Address at(const char *text)
{
    return *Ipv4Address::fromString(QString::fromLatin1(text));
}
} // namespace

class TestSearchAddresses : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void entries_data();
    void entries();
    void expansionKeepsOrderAndDropsRepeats();
};

void TestSearchAddresses::entries_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<SearchEntryProblem>("problem");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");

    const auto ok = SearchEntryProblem::none;
    QTest::newRow("single") << u"198.19.5.7"_s << ok << u"198.19.5.7"_s << u"198.19.5.7"_s;
    QTest::newRow("spaces around") << u"  198.19.5.7 "_s << ok << u"198.19.5.7"_s << u"198.19.5.7"_s;
    QTest::newRow("range") << u"198.19.5.1-198.19.5.254"_s << ok << u"198.19.5.1"_s << u"198.19.5.254"_s;
    QTest::newRow("range with spaces") << u"198.19.5.1 - 198.19.5.3"_s << ok << u"198.19.5.1"_s
                                       << u"198.19.5.3"_s;
    QTest::newRow("range of one") << u"10.0.0.1-10.0.0.1"_s << ok << u"10.0.0.1"_s << u"10.0.0.1"_s;
    // Network and broadcast address of a block belong to no device.
    QTest::newRow("/24") << u"198.19.5.0/24"_s << ok << u"198.19.5.1"_s << u"198.19.5.254"_s;
    QTest::newRow("/24 from a host address") << u"198.19.5.77/24"_s << ok << u"198.19.5.1"_s
                                             << u"198.19.5.254"_s;
    QTest::newRow("/16, the largest") << u"198.19.0.0/16"_s << ok << u"198.19.0.1"_s << u"198.19.255.254"_s;
    QTest::newRow("/31 keeps both") << u"10.0.0.4/31"_s << ok << u"10.0.0.4"_s << u"10.0.0.5"_s;
    QTest::newRow("/32") << u"10.0.0.4/32"_s << ok << u"10.0.0.4"_s << u"10.0.0.4"_s;
    QTest::newRow("range of exactly 65,536") << u"10.1.0.0-10.1.255.255"_s << ok << u"10.1.0.0"_s
                                             << u"10.1.255.255"_s;

    const QString none;
    QTest::newRow("/15") << u"198.18.0.0/15"_s << SearchEntryProblem::tooLarge << none << none;
    QTest::newRow("/8") << u"10.0.0.0/8"_s << SearchEntryProblem::tooLarge << none << none;
    QTest::newRow("range of 65,537") << u"10.1.0.0-10.2.0.0"_s << SearchEntryProblem::tooLarge << none
                                     << none;
    QTest::newRow("backwards") << u"10.0.0.9-10.0.0.1"_s << SearchEntryProblem::reversed << none << none;
    QTest::newRow("empty") << QString() << SearchEntryProblem::malformed << none << none;
    QTest::newRow("three octets") << u"198.19.5"_s << SearchEntryProblem::malformed << none << none;
    QTest::newRow("octet above 255") << u"198.19.5.256"_s << SearchEntryProblem::malformed << none << none;
    QTest::newRow("prefix 33") << u"10.0.0.0/33"_s << SearchEntryProblem::malformed << none << none;
    QTest::newRow("signed prefix") << u"10.0.0.0/+24"_s << SearchEntryProblem::malformed << none << none;
    QTest::newRow("no prefix") << u"10.0.0.0/"_s << SearchEntryProblem::malformed << none << none;
    QTest::newRow("half a range") << u"10.0.0.1-"_s << SearchEntryProblem::malformed << none << none;
    QTest::newRow("host name") << u"gateway.local"_s << SearchEntryProblem::malformed << none << none;
    QTest::newRow("two dashes") << u"10.0.0.1-10.0.0.2-10.0.0.3"_s << SearchEntryProblem::malformed
                                << none << none;
    QTest::newRow("multicast") << u"224.0.0.1"_s << SearchEntryProblem::notUnicast << none << none;
    QTest::newRow("limited broadcast") << u"255.255.255.255"_s << SearchEntryProblem::notUnicast << none
                                       << none;
    QTest::newRow("this network") << u"0.0.0.0"_s << SearchEntryProblem::notUnicast << none << none;
    QTest::newRow("range into multicast") << u"223.255.255.250-224.0.0.5"_s
                                          << SearchEntryProblem::notUnicast << none << none;
}

void TestSearchAddresses::entries()
{
    QFETCH(QString, text);
    QFETCH(SearchEntryProblem, problem);
    QFETCH(QString, first);
    QFETCH(QString, last);

    const SearchEntry entry = parseSearchEntry(text);
    QCOMPARE(entry.problem, problem);
    QCOMPARE(entry.block.has_value(), problem == SearchEntryProblem::none);
    if (entry.block) {
        QCOMPARE(entry.block->first.toString(), first);
        QCOMPARE(entry.block->last.toString(), last);
    }
}

void TestSearchAddresses::expansionKeepsOrderAndDropsRepeats()
{
    const QList<Ipv4Address> addresses = expandSearchEntries(
        {u"10.0.0.9"_s, u"10.0.0.8/30"_s, u"not one"_s, u"10.0.0.10-10.0.0.12"_s});
    const QList<Ipv4Address> expected{at("10.0.0.9"), at("10.0.0.10"), at("10.0.0.11"),
                                      at("10.0.0.12")};
    QCOMPARE(addresses, expected);
    QCOMPARE(expandSearchEntries({u"198.19.0.0/16"_s}).size(), 65534);
}

QTEST_GUILESS_MAIN(TestSearchAddresses)
#include "tst_searchaddresses.moc"
