// keys.ini as earlier versions wrote it through QSettings, and as damage
// leaves it, read entry for entry; what is written read back by QSettings;
// and two programs storing keys at the same moment.
#include "keystore.h"
#include "keystorefile.h"
#include "keystorehelper.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Brings a value handed to QSettings into the form KeyStoreFile reads back, so that the two can be
// compared: a string list stays a list and anything else becomes text. An empty text stays a text
// and never turns into an empty list.
KeyStoreFile::Value valueOf(const QVariant &variant)
{
    if (variant.typeId() == QMetaType::QStringList)
        return variant.toStringList();
    return variant.toString();
}

// Shows in a failure message which form was read as well as its content, since the one-item list
// "a" and the text "a" are different values.
QString describe(const KeyStoreFile::Value &value)
{
    if (const auto *text = std::get_if<QString>(&value))
        return u"text \"%1\""_s.arg(*text);
    return u"list (%1)"_s.arg(std::get<QStringList>(value).join(u"|"_s));
}

// Three entries as the store writes them, one line each.
const QByteArray kFirst = "GW-0001=\"v1:AAA=\"\n";
// Unquoted, unlike the first entry, whose value ends in "=". Both spellings must read back without
// quotes.
const QByteArray kSecond = "GW-0002=v1:BBBB\n";
// Long enough that cutting the end off the file still leaves a plausible, shorter value.
const QByteArray kThird = "GW-0003=v1:CCCCCCCCCCCCCCCCCCCCCCCC\n";
// What the three lines must parse to. Written out separately rather than derived from them, so a
// change to a line above needs the same change here.
const KeyStoreFile::Entries kEntries{{u"GW-0001"_s, u"v1:AAA="_s},
                                     {u"GW-0002"_s, u"v1:BBBB"_s},
                                     {u"GW-0003"_s, u"v1:CCCCCCCCCCCCCCCCCCCCCCCC"_s}};

} // namespace

// Qt Test runs each slot ending in _data first and then calls the slot of the same name once for
// each row.
class TestKeyStoreFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsWhatQSettingsWrote_data();
    void readsWhatQSettingsWrote();
    void damagedLines_data();
    void damagedLines();
    void twoWritersAtOnce();

private:
    // Shared by all rows, so files in it need names of their own.
    QTemporaryDir m_dir;
};

// The two columns run in parallel: values[i] belongs to serials[i], and both lists need the same
// length.
void TestKeyStoreFile::readsWhatQSettingsWrote_data()
{
    QTest::addColumn<QStringList>("serials");
    QTest::addColumn<QVariantList>("values");

    // Contains "+", "/" and "=", so a reader that splits a line at the wrong "=" or unescapes too
    // much shows up here.
    const QString protectedValue = u"v1:q83vEjRWeJq83vEjRWeJq83vEjRWeJq83vEjRWeJ+/8="_s;
    QStringList awkward{u"KV-000123"_s,
                        u"A/B//C/"_s,
                        u"/root"_s,
                        u"A\\B\\\\"_s,
                        u"a=b;c#d"_s,
                        u"[x] \"y\" 'z'"_s,
                        u"  SN 42  "_s,
                        u"100%"_s,
                        u"%2F%5c%25"_s,
                        u"%"_s,
                        QString(),
                        u"General"_s,
                        u"Gerät-ß-Ü-\u00e9"_s,
                        u"\u4e32\u53f7-\U0001F511"_s,
                        u"a\tb\nc"_s,
                        u"ab12"_s};
#ifndef Q_OS_WIN
    // QSettings on Windows takes keys without regard to case: it cannot
    // write a second serial number that differs only in case.
    awkward << u"AB12"_s;
#endif
    // One value for all, so this row is about the serial numbers. The count comes from the list
    // itself and stays right where "AB12" is left out.
    QTest::newRow("protected entries, awkward serial numbers")
        << awkward << QVariantList(awkward.size(), protectedValue);

    // Lists of 16 and 32 items, with negative numbers among them. They are compared as text, item
    // for item, so "-128" has to come back as exactly that.
    QStringList texts(16, u"16"_s);
    texts[3] = u"-128"_s;
    QTest::newRow("unprotected lists")
        << QStringList{u"SN-7"_s, u"SN-8"_s} << QVariantList{texts, QStringList(32, u"-1"_s)};

    // Each text would change if read naively: outer spaces trimmed, a comma taken for a list, a
    // semicolon for a comment. The control character is followed by "5", itself a hex digit, which
    // must not be read as part of the \x escape before it.
    QTest::newRow("texts QSettings quotes or escapes")
        << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s, u"g"_s}
        << QVariantList{u" leading and trailing "_s,
                        u"quote \" backslash \\"_s,
                        u"@at sign"_s,
                        u"tab\there\u0001"
                        "5, escaped"_s,
                        QString(),
                        u"Grüße \u2713, with a comma"_s,
                        u"semi;colon"_s};
}

// Checks both directions on the same data: QSettings writes and KeyStoreFile reads, then
// KeyStoreFile writes what it read and QSettings reads that.
void TestKeyStoreFile::readsWhatQSettingsWrote()
{
    QFETCH(QStringList, serials);
    QFETCH(QVariantList, values);
    QVERIFY(m_dir.isValid());
    // Named after the row, so no row finds entries left by another.
    const QString written =
        m_dir.filePath(u"%1-old.ini"_s.arg(QString::fromLatin1(QTest::currentDataTag())));
    {
        // As earlier versions of the store wrote it.
        QSettings settings(written, QSettings::IniFormat);
        // QSettings saves pending changes at the latest when it is destroyed, so this block has to
        // end before the file is read below.
        for (qsizetype i = 0; i < serials.size(); ++i)
            settings.setValue(KeyStoreFile::entryKeyFor(serials.at(i)), values.at(i));
    }

    QString problem;
    const auto contents = KeyStoreFile(written).read(&problem);
    QVERIFY2(contents, qPrintable(problem));
    QVERIFY2(contents->problems.isEmpty(), qPrintable(contents->problems.join(u'\n')));
    // Catches two serial numbers that fell together into one entry, such as "ab12" and "AB12".
    QCOMPARE(contents->entries.size(), serials.size());
    for (qsizetype i = 0; i < serials.size(); ++i) {
        // Looked up with constFind() because value() could not tell a missing entry from an empty
        // text.
        const auto it = contents->entries.constFind(serials.at(i));
        QVERIFY2(it != contents->entries.cend(), qPrintable(serials.at(i)));
        QVERIFY2(*it == valueOf(values.at(i)), qPrintable(serials.at(i) + u": "_s + describe(*it)));
    }

    // And the other way: what the store writes, QSettings reads alike.
    const QString ours =
        m_dir.filePath(u"%1-new.ini"_s.arg(QString::fromLatin1(QTest::currentDataTag())));
    // The file does not exist yet, so the update starts from nothing and the callback supplies the
    // whole set of entries.
    QVERIFY(KeyStoreFile(ours).update(
        [&contents](KeyStoreFile::Entries &entries) { entries = contents->entries; }, &problem));
    const QSettings settings(ours, QSettings::IniFormat);
    // childKeys() leaves out keys inside groups. A "/" from a serial number such as "A/B//C/" that
    // reached the file as a separator would make this count too small.
    QCOMPARE(settings.childKeys().size(), serials.size());
    for (qsizetype i = 0; i < serials.size(); ++i)
        QCOMPARE(settings.value(KeyStoreFile::entryKeyFor(serials.at(i))), values.at(i));
}

// Each row damages the file in one way. Entries not named in "lost" must survive it, including
// those after the damaged line.
void TestKeyStoreFile::damagedLines_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("lost"); // serial numbers of kEntries not read back

    const QByteArray head = "[General]\n";
    QTest::newRow("intact") << head + kFirst + kSecond + kThird << QStringList();
    QTest::newRow("a line of junk")
        << head + kFirst + "this line is not an entry at all\n" + kSecond + kThird << QStringList();
    // The length is given because the bytes include a zero, at which a plain C string would end.
    QTest::newRow("a line of binary bytes")
        << head + kFirst + QByteArray("\x01\xff\xfe=\x80\x00\x7f\n", 8) + kSecond + kThird
        << QStringList();
    QTest::newRow("a key with no '='")
        << head + kFirst + "GW-9999\n" + kSecond + kThird << QStringList();
    // Cuts the line end and eleven characters of the value, so the rest still looks like an entry
    // but must not pass for the original.
    QTest::newRow("file cut inside the last entry")
        << head + kFirst + kSecond + kThird.chopped(12) << QStringList{u"GW-0003"_s};
    // With two different values there is no telling which is right, so the first must not be
    // returned as if nothing had happened.
    QTest::newRow("an entry twice, the second different")
        << head + kFirst + kSecond + kThird + "GW-0002=v1:AAAA\n"
        << QStringList{u"GW-0002"_s};
    // The open quote must not swallow the following line: GW-0003 is still expected.
    QTest::newRow("a value with an unclosed quote")
        << head + kFirst + "GW-0002=\"v1:BBBB\n" + kThird << QStringList{u"GW-0002"_s};
    // A backslash at the line end can mean that the value continues, yet GW-0003 on the next line
    // has to stay an entry of its own.
    QTest::newRow("a line ending in a backslash")
        << head + kFirst + "GW-0002=v1:BBBB\\\n" + kThird << QStringList{u"GW-0002"_s};
    QTest::newRow("CR LF line ends")
        << QByteArray(head + kFirst + kSecond + kThird).replace("\n", "\r\n") << QStringList();
    // The value ends before the blank and the semicolon, giving "v1:BBBB".
    QTest::newRow("comments") << "; written by hand\n" + head + kFirst +
                                     "GW-0002=v1:BBBB ; a note\n" + kThird
                              << QStringList();
    QTest::newRow("no section header") << kFirst + kSecond + kThird << QStringList();
    // GW-0002 stands under a foreign section and does not count. "[general]" in lower case leads
    // back to the store's own section, so GW-0003 does.
    QTest::newRow("another section")
        << head + kFirst + "[Other]\n" + kSecond + "[general]\n" + kThird
        << QStringList{u"GW-0002"_s};
}

void TestKeyStoreFile::damagedLines()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, lost);
    const KeyStoreFile::Contents contents = KeyStoreFile::parse(text);
    for (auto it = kEntries.cbegin(); it != kEntries.cend(); ++it) {
        // Lost may mean absent or read with another value. value() gives a default for an absent
        // entry, which differs from the original too.
        if (lost.contains(it.key()))
            QVERIFY2(contents.entries.value(it.key()) != it.value(), qPrintable(it.key()));
        else
            QCOMPARE(contents.entries.value(it.key()), it.value());
    }
    QVERIFY(!contents.entries.contains(u"GW-9999"_s));
    // Damage is reported, never quoted: a damaged line may hold a key.
    for (const QString &problem : contents.problems)
        QVERIFY2(!problem.contains(u"v1:"_s) && !problem.contains(u"junk"_s), qPrintable(problem));
}

// Each store is a read, change and write of one shared file, so without mutual exclusion one
// program would overwrite entries the other had just added.
void TestKeyStoreFile::twoWritersAtOnce()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString folder = home.filePath(u"kelvarion"_s);
    constexpr int kEach = 100;

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A setting inherited from the caller's environment must not choose the vault for the helpers.
    env.remove(u"KELVARION_TEST_VAULT"_s);
    QProcess writers[2];
    const QString prefixes[2] = {u"ALPHA"_s, u"beta"_s};
    for (int i = 0; i < 2; ++i) {
        writers[i].setProcessEnvironment(env);
        writers[i].setProcessChannelMode(QProcess::SeparateChannels);
        writers[i].start(QStringLiteral(KEYSTORE_HELPER),
                         {u"store"_s, folder, prefixes[i], QString::number(kEach), u"wait"_s});
    }
    // Both open first (and race for the master key), then store together.
    for (QProcess &writer : writers) {
        // Output may arrive in pieces, so wait for a whole line before comparing it.
        while (!writer.canReadLine())
            QVERIFY2(writer.waitForReadyRead(30000), writer.readAllStandardError().constData());
        QCOMPARE(writer.readLine().trimmed(), QByteArray("ready"));
    }
    // Released only after both have reported ready; otherwise the first could finish before the
    // second starts.
    for (QProcess &writer : writers) {
        writer.write("go\n");
        writer.closeWriteChannel();
    }
    for (QProcess &writer : writers) {
        QVERIFY(writer.waitForFinished(120000));
        // The exit code means nothing after a crash, so the exit status is checked as well.
        QVERIFY2(writer.exitStatus() == QProcess::NormalExit && writer.exitCode() == 0,
                 writer.readAllStandardError().constData());
    }

    // A fresh store reads from disk what both programs left, in a third process.
    KeyStore store(folder, nullptr);
    QVERIFY(testsupport::runTask(store.open()).value_or(false));
    QStringList missing;
    for (const QString &prefix : prefixes) {
        // Numbers run from 1, giving "ALPHA-1" to "ALPHA-100" and the same for "beta". Collecting
        // the misses shows a pattern that stopping at the first would hide.
        for (int n = 1; n <= kEach; ++n) {
            const QString serial = u"%1-%2"_s.arg(prefix).arg(n);
            if (store.loadStoredKey(serial) != testKeyFor(serial))
                missing << serial;
        }
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u", "_s)));
    // 200 entries in all: nothing beyond the expected serial numbers.
    QCOMPARE(store.storedSerialNumbers().size(), 2 * kEach);
}

QTEST_GUILESS_MAIN(TestKeyStoreFile)
#include "tst_keystorefile.moc"
