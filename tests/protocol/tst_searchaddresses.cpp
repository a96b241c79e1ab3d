// Search-address entries: the three forms, the /16 bound and the entries
// refused before a scan could send to them; the list as a whole, counted and
// walked without listing its addresses.
#include "searchaddresses.h"

#include <QRandomGenerator>
#include <QTest>

using namespace Qt::StringLiterals;

// Checks how typed search entries become address blocks, and how a list of blocks becomes an
// ordered set of targets without repeats. A table first fixes what parseSearchEntry accepts and
// why it refuses the rest. SearchTargets is then tested through at and indexOf, which must be
// exact inverses, by hand-made cases and by random lists compared with a plain listing. The last
// test covers the totals that guard against oversized lists. The declaration lets the enum be used
// as a table column.
Q_DECLARE_METATYPE(SearchEntryProblem)

namespace {
// The parse result is dereferenced unchecked, so pass only literals that are valid addresses.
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
    void targetsKeepOrderAndDropRepeats_data();
    void targetsKeepOrderAndDropRepeats();
    void targetsMatchTheListing();
    void largeListsAreCountedNotListed();
};

// Accepted rows give the first and last address of the block. Refused rows leave both empty, since
// no block exists to compare them with.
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
    // The host part is masked away, so .77/24 gives the same block as .0/24.
    QTest::newRow("/24 from a host address") << u"198.19.5.77/24"_s << ok << u"198.19.5.1"_s
                                             << u"198.19.5.254"_s;
    QTest::newRow("/16, the largest") << u"198.19.0.0/16"_s << ok << u"198.19.0.1"_s << u"198.19.255.254"_s;
    // A /31 has only two addresses and a /32 only one, so leaving out the network and broadcast
    // address would leave nothing.
    QTest::newRow("/31 keeps both") << u"10.0.0.4/31"_s << ok << u"10.0.0.4"_s << u"10.0.0.5"_s;
    QTest::newRow("/32") << u"10.0.0.4/32"_s << ok << u"10.0.0.4"_s << u"10.0.0.4"_s;
    // The size limit is inclusive. A range is taken literally, so unlike the /16 it keeps .0.0 and
    // .255.255.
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
    // Only twelve addresses, so it is refused for where it ends and not for its size. Checking
    // just the first address would let it through.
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
    // A block is present exactly when there is no problem, so callers may test either one.
    QCOMPARE(entry.block.has_value(), problem == SearchEntryProblem::none);
    if (entry.block) {
        QCOMPARE(entry.block->first.toString(), first);
        QCOMPARE(entry.block->last.toString(), last);
    }
}

void TestSearchAddresses::targetsKeepOrderAndDropRepeats_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("sent"); // last octets of 10.0.0.x, in order

    QTest::newRow("order kept, repeats and the unreadable dropped")
        << QStringList{u"10.0.0.9"_s, u"10.0.0.8/30"_s, u"not one"_s, u"10.0.0.10-10.0.0.12"_s}
        << QStringList{u"9"_s, u"10"_s, u"11"_s, u"12"_s};
    QTest::newRow("a later entry inside an earlier one")
        << QStringList{u"10.0.0.1-10.0.0.4"_s, u"10.0.0.2-10.0.0.3"_s}
        << QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s};
    // The last range is broken up by the 5 and the 3 before it, so what it adds is 1 to 2, then 4,
    // then 6. Earlier entries keep their place at the front.
    QTest::newRow("a later entry around earlier ones")
        << QStringList{u"10.0.0.5"_s, u"10.0.0.3"_s, u"10.0.0.1-10.0.0.6"_s}
        << QStringList{u"5"_s, u"3"_s, u"1"_s, u"2"_s, u"4"_s, u"6"_s};
    // The third range starts inside one run and crosses another, so only 5 is new.
    QTest::newRow("touching entries, then one across both")
        << QStringList{u"10.0.0.1-10.0.0.2"_s, u"10.0.0.3-10.0.0.4"_s, u"10.0.0.2-10.0.0.5"_s}
        << QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s};
    QTest::newRow("none") << QStringList{} << QStringList{};
}

void TestSearchAddresses::targetsKeepOrderAndDropRepeats()
{
    QFETCH(QStringList, entries);
    QFETCH(QStringList, sent);
    const SearchTargets targets(entries);
    QStringList seen;
    for (quint64 i = 0; i < targets.size(); ++i) {
        const Ipv4Address address = targets.at(i);
        seen << QString::number(address.octet(3));
        // Looking up the address must lead back to the same position.
        QCOMPARE(targets.indexOf(address), std::optional<quint64>(i));
    }
    QCOMPARE(seen, sent);
    QCOMPARE(targets.indexOf(at("10.0.0.200")), std::nullopt);
}

// Random lists over a small space, against the plain listing of every
// address: the runs must give the same addresses in the same order.
void TestSearchAddresses::targetsMatchTheListing()
{
    // The fixed seed gives the same lists on every run, so a failure can be repeated.
    QRandomGenerator random(20261216);
    for (int round = 0; round < 500; ++round) {
        QStringList entries;
        QList<quint32> listed;
        // The upper bound is exclusive: one to seven entries, starting at 1 to 59 and reaching at
        // most 59 + 11 = 70. The last octet is therefore enough to tell addresses apart, and
        // overlaps are frequent.
        const int count = random.bounded(1, 8);
        for (int e = 0; e < count; ++e) {
            const quint32 first = random.bounded(1, 60);
            const quint32 last = first + random.bounded(0, 12);
            entries << u"10.0.0.%1-10.0.0.%2"_s.arg(first).arg(last);
            for (quint32 v = first; v <= last; ++v) {
                // This simple listing is the reference: an address counts at its first appearance
                // only.
                if (!listed.contains(v))
                    listed << v;
            }
        }
        const SearchTargets targets(entries);
        QCOMPARE(targets.size(), quint64(listed.size()));
        for (qsizetype i = 0; i < listed.size(); ++i) {
            QVERIFY2(targets.at(quint64(i)).octet(3) == listed[i], qPrintable(entries.join(u' ')));
            QCOMPARE(targets.indexOf(Ipv4Address{at("10.0.0.0").value + listed[i]}),
                     std::optional<quint64>(i));
        }
        // Running from 0 to 79 covers the gaps between runs as well as both outer sides, where a
        // lookup must find nothing.
        for (quint32 v = 0; v < 80; ++v) {
            if (!listed.contains(v))
                QCOMPARE(targets.indexOf(Ipv4Address{at("10.0.0.0").value + v}), std::nullopt);
        }
    }
}

// searchAddressCount adds up block sizes without looking for overlaps, so it can exceed what
// SearchTargets would hold. It serves as an upper estimate before any targets are built.
void TestSearchAddresses::largeListsAreCountedNotListed()
{
    // 65,536 addresses less the network and broadcast address.
    QCOMPARE(searchAddressCount({u"198.19.0.0/16"_s}), quint64(65534));
    // Named twice, counted twice; the unreadable count nothing.
    QCOMPARE(searchAddressCount({u"10.0.0.1-10.0.0.4"_s, u"10.0.0.2"_s, u"nope"_s}), quint64(5));
    QStringList many;
    for (int i = 0; i < 200; ++i)
        many << u"10.%1.0.0/16"_s.arg(i);
    // 200 blocks come to 13,106,800 addresses, which must be over the bound for a list.
    QCOMPARE(searchAddressCount(many), quint64(200) * 65534);
    QVERIFY(searchAddressCount(many) > kMaxSearchAddresses);
    // One /16 alone, the largest entry, is within the bound for a list.
    QVERIFY(searchAddressCount({u"10.1.0.0-10.1.255.255"_s}) <= kMaxSearchAddresses);

    const SearchTargets block({u"198.19.0.0/16"_s});
    QCOMPARE(block.size(), quint64(65534));
    QCOMPARE(block.at(0), at("198.19.0.1"));
    QCOMPARE(block.at(65533), at("198.19.255.254"));
    QCOMPARE(block.indexOf(at("198.19.1.0")), std::optional<quint64>(255));
    QCOMPARE(block.indexOf(at("198.19.0.0")), std::nullopt);
    QCOMPARE(block.indexOf(at("198.19.255.255")), std::nullopt);
}

// Sets up a QCoreApplication but no GUI, so no display is needed.
QTEST_GUILESS_MAIN(TestSearchAddresses)
#include "tst_searchaddresses.moc"
