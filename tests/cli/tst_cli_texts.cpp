// What kelvarion-cli prints, without a device: every message in both
// languages as the tables have it, and every way a device's or the key
// store's text reaches the terminal escaped.
#include "clioutput.h"
#include "clitexts.h"
#include "messagecatalogue.h"
#include "udpdevice.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {
using Compose = std::function<QString(const CliTexts &)>;

// Texts a hostile device or a tampered key store could carry: a terminal
// escape that clears the screen, a bell, and the override that shows the
// rest of a line backwards.
const QString kEscape = u"\x1b[2J"_s;
const QString kHostileType = u"Orvu"_s + kEscape + u"-Hub3"_s;
const QString kHostileSerial = u"SN\x07-"_s + QChar(0x202E) + u"1"_s;

const UdpDevice &hostileDevice()
{
    static const UdpDevice device = [] {
        UdpDevice d;
        d.deviceType = kHostileType;
        d.serialNumber = kHostileSerial;
        return d;
    }();
    return device;
}

// The first character a terminal would act on or hide, or none.
std::optional<QChar> rawCharacter(const QString &text)
{
    for (const QChar c : text) {
        if (c == u'\n')
            continue;
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return c;
    }
    return std::nullopt;
}
} // namespace

Q_DECLARE_METATYPE(Compose)

class TestCliTexts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void printedTexts_data();
    void printedTexts();
    void jsonKeepsItsDataAndHidesNothing();
    void diagnosticLinesAreEscaped();
    void keyTextRule_data();
    void keyTextRule();
    void tableColumnsLineUpOnTheTerminal_data();
    void tableColumnsLineUpOnTheTerminal();

private:
    MessageCatalogue m_english;
    MessageCatalogue m_german;
    MessageCatalogue m_defaults; // no table: the English texts in the code
};

void TestCliTexts::initTestCase()
{
    m_english.load(u"en"_s);
    m_german.load(u"de_DE"_s);
    m_defaults.load(u"ja_JP"_s);
    QVERIFY(!m_defaults.language());
}

// Each row is one way a text is printed. `device` says whether it carries
// a device's or the store's text, which must then arrive escaped;
// `translated` whether the German table has its own words for it.
void TestCliTexts::printedTexts_data()
{
    QTest::addColumn<Compose>("compose");
    QTest::addColumn<bool>("device");
    QTest::addColumn<bool>("translated");

    const UdpDevice &d = hostileDevice();
    const QString s = kHostileSerial;
    // clang-format off
    QTest::newRow("keys list line") << Compose([s](const CliTexts &t) { return t.storedKey(s); }) << true << false;
    QTest::newRow("outcome line") << Compose([&d](const CliTexts &t) { return t.outcomeLine(Outcome::networkUpdateSucceeded, d); }) << true << true;
    QTest::newRow("address in use") << Compose([&d, s](const CliTexts &t) { return t.addressInUse(d, u"198.18.0.5"_s, {s, u"B-2"_s}, false); }) << true << true;
    QTest::newRow("address in use, forced") << Compose([&d, s](const CliTexts &t) { return t.addressInUse(d, u"198.18.0.5"_s, {s}, true); }) << true << true;
    QTest::newRow("key prompt") << Compose([&d](const CliTexts &t) { return t.keyPrompt(d); }) << true << true;
    QTest::newRow("secret prompt") << Compose([&d](const CliTexts &t) { return t.secretPrompt(kEscape, 2, d); }) << true << true;
    QTest::newRow("bootloader notice") << Compose([&d](const CliTexts &t) { return t.bootloaderNotice(d); }) << true << true;
    QTest::newRow("firmware done") << Compose([&d](const CliTexts &t) { return t.firmwareDone(d.deviceType, d.serialNumber); }) << true << true;
    QTest::newRow("firmware failed") << Compose([&d](const CliTexts &t) { return t.firmwareFailed(d.deviceType, d.serialNumber); }) << true << true;
    QTest::newRow("device not found") << Compose([s](const CliTexts &t) { return t.deviceNotFound(s); }) << true << true;
    QTest::newRow("configuration unreadable") << Compose([&d](const CliTexts &t) { return t.configurationUnreadable(d); }) << true << true;
    QTest::newRow("key required") << Compose([&d](const CliTexts &t) { return t.keyRequired(d); }) << true << true;
    QTest::newRow("default key not configured") << Compose([&d](const CliTexts &t) { return t.defaultKeyNotConfigured(d, u"a"_s, u"/home/u/.config/kelvarion/settings.ini"_s); }) << true << true;
    QTest::newRow("already as given") << Compose([&d](const CliTexts &t) { return t.alreadyAsGiven(d); }) << true << true;
    QTest::newRow("no stored key") << Compose([s](const CliTexts &t) { return t.noStoredKey(s); }) << true << true;
    QTest::newRow("key file unreadable") << Compose([](const CliTexts &t) { return t.keyFileUnreadable(u"k"_s + kEscape, u"No such file or directory"_s); }) << true << true;
    QTest::newRow("line too long") << Compose([](const CliTexts &t) { return t.lineTooLong(u"/dev/zero"_s); }) << false << true;
    QTest::newRow("key refused with its source") << Compose([](const CliTexts &t) { return t.keyRefused(u"key"_s + kEscape, t.keyTextRule()); }) << true << true;
    QTest::newRow("hex key rule") << Compose([](const CliTexts &t) { return t.hexKeyRule(); }) << false << true;
    QTest::newRow("typed too long") << Compose([](const CliTexts &t) { return t.typedKeyTooLong(); }) << false << true;
    QTest::newRow("new key empty") << Compose([](const CliTexts &t) { return t.newKeyEmpty(u"new.key"_s); }) << false << true;
    QTest::newRow("key save warning") << Compose([](const CliTexts &t) { return t.keySaveWarning(u"locked"_s + kEscape); }) << true << true;
    QTest::newRow("key store not written") << Compose([](const CliTexts &t) { return t.keyStoreNotWritten(u"keys.ini"_s); }) << false << true;
    QTest::newRow("key store unusable") << Compose([](const CliTexts &t) { return t.keyStoreUnusable(u"/x"_s); }) << false << true;
    QTest::newRow("key store not changed") << Compose([](const CliTexts &t) { return t.keyStoreNotChanged(u"keys.ini"_s); }) << false << true;
    QTest::newRow("confirm clearing keys") << Compose([](const CliTexts &t) { return t.confirmClearKeys(); }) << false << true;
    QTest::newRow("nothing to change") << Compose([](const CliTexts &t) { return t.nothingToChange(); }) << false << true;
    QTest::newRow("force saves anyway") << Compose([](const CliTexts &t) { return t.forceSavesAnyway(u"--gateway 10.0.0.1: x"_s); }) << false << true;
    QTest::newRow("saved anyway") << Compose([](const CliTexts &t) { return t.savedAnyway(u"--gateway 10.0.0.1: x"_s); }) << false << true;
    QTest::newRow("plan unreadable") << Compose([](const CliTexts &t) { return t.planUnreadable(u"p"_s + kEscape, u"denied"_s); }) << true << true;
    QTest::newRow("plan empty") << Compose([](const CliTexts &t) { return t.planEmpty(u"p.csv"_s); }) << false << true;
    QTest::newRow("plan too large") << Compose([](const CliTexts &t) { return t.planTooLarge(u"p.csv"_s, 4); }) << false << true;
    QTest::newRow("plan unknown column") << Compose([](const CliTexts &t) { return t.planUnknownColumn(1, kEscape); }) << true << true;
    QTest::newRow("plan column twice") << Compose([](const CliTexts &t) { return t.planColumnTwice(1, kEscape, 2, 3); }) << true << true;
    QTest::newRow("plan without serial") << Compose([](const CliTexts &t) { return t.planNoSerialColumn(1); }) << false << true;
    QTest::newRow("plan cell count") << Compose([](const CliTexts &t) { return t.planCellCount(2, 3, 4); }) << false << true;
    QTest::newRow("plan serial empty") << Compose([](const CliTexts &t) { return t.planSerialEmpty(2); }) << false << true;
    QTest::newRow("plan serial twice") << Compose([s](const CliTexts &t) { return t.planSerialTwice(2, 3, s); }) << true << true;
    QTest::newRow("plan address twice") << Compose([](const CliTexts &t) { return t.planAddressTwice(2, 3, u"198.18.0.9"_s); }) << false << true;
    QTest::newRow("on or off") << Compose([](const CliTexts &t) { return t.onOrOff(); }) << false << true;
    QTest::newRow("row not found") << Compose([](const CliTexts &t) { return t.rowNotFound(); }) << false << true;
    QTest::newRow("row unreadable") << Compose([](const CliTexts &t) { return t.rowUnreadable(); }) << false << true;
    QTest::newRow("row nothing to change") << Compose([](const CliTexts &t) { return t.rowNothingToChange(); }) << false << true;
    QTest::newRow("row address in use") << Compose([](const CliTexts &t) { return t.rowAddressInUse(); }) << false << true;
    QTest::newRow("row key required") << Compose([](const CliTexts &t) { return t.rowKeyRequired(); }) << false << true;
    QTest::newRow("expected ID=VALUE") << Compose([](const CliTexts &t) { return t.expectedIdValue(); }) << false << true;
    QTest::newRow("expected ID=FILE") << Compose([](const CliTexts &t) { return t.expectedIdFile(kEscape); }) << true << true;
    QTest::newRow("secret file unreadable") << Compose([](const CliTexts &t) { return t.secretFileUnreadable(2, kEscape, u"gone"_s); }) << true << true;
    QTest::newRow("no such parameter") << Compose([](const CliTexts &t) { return t.noSuchParameter(9); }) << false << true;
    QTest::newRow("number range") << Compose([](const CliTexts &t) { return t.numberRange(u"1=x"_s, kEscape, u"uInt8"_s, 255); }) << true << true;
    QTest::newRow("on or off parameter") << Compose([](const CliTexts &t) { return t.takesOnOrOff(u"1=x"_s, kEscape); }) << true << true;
    QTest::newRow("text too long") << Compose([](const CliTexts &t) { return t.textTooLong(u"--set 1"_s, kEscape, 8); }) << true << true;
    QTest::newRow("encrypted on the command line") << Compose([](const CliTexts &t) { return t.encryptedOnCommandLine(2, kEscape); }) << true << true;
    QTest::newRow("not encrypted") << Compose([](const CliTexts &t) { return t.notEncrypted(u"--secret"_s, 2); }) << false << true;
    QTest::newRow("no terminal for a secret") << Compose([](const CliTexts &t) { return t.noTerminalForSecret(2); }) << false << true;
    QTest::newRow("search entry refused") << Compose([](const CliTexts &t) { return t.searchEntryRefused(u"--address"_s, kEscape, u"no"_s); }) << true << false;
    QTest::newRow("search addresses not written") << Compose([](const CliTexts &t) { return t.searchAddressesNotWritten(u"/x"_s); }) << false << true;
    QTest::newRow("not a search address") << Compose([](const CliTexts &t) { return t.notASearchAddress(kEscape); }) << true << true;
    QTest::newRow("no JSON output") << Compose([](const CliTexts &t) { return t.noJsonOutput(); }) << false << true;
    QTest::newRow("metrics not written") << Compose([](const CliTexts &t) { return t.metricsNotWritten(u"/run/k"_s + kEscape + u".prom"_s, u"the disk is full"_s); }) << true << true;
    QTest::newRow("confirm factory reset") << Compose([](const CliTexts &t) { return t.confirmFactoryReset(); }) << false << true;
    QTest::newRow("diagnostic line") << Compose([&d](const CliTexts &) { return diagnosticLine(u"found "_s + d.serialNumber); }) << true << false;
    QTest::newRow("table cell") << Compose([&d](const CliTexts &) { return table({u"SERIAL"_s}, {{d.serialNumber}}); }) << true << false;
    // clang-format on
}

void TestCliTexts::printedTexts()
{
    QFETCH(Compose, compose);
    QFETCH(bool, device);
    QFETCH(bool, translated);

    const QString english = compose(CliTexts(m_english));
    QCOMPARE(english, compose(CliTexts(m_defaults)));
    if (translated)
        QVERIFY2(compose(CliTexts(m_german)) != english, qPrintable(english));
    for (const MessageCatalogue *catalogue : {&m_english, &m_german}) {
        const QString printed = compose(CliTexts(*catalogue));
        const auto raw = rawCharacter(printed);
        QVERIFY2(!raw, qPrintable(u"U+%1 in: "_s.arg(uint(raw ? raw->unicode() : 0), 4, 16, QChar(u'0')) + printed));
    }
    if (device) {
        QVERIFY2(english.contains(u"\\x1b"_s) || english.contains(u"\\x07"_s), qPrintable(english));
    }
}

void TestCliTexts::jsonKeepsItsDataAndHidesNothing()
{
    const QJsonObject object{{u"serialNumber"_s, kHostileSerial}, {u"deviceType"_s, kHostileType}};
    for (const bool indented : {false, true}) {
        const QString printed = jsonText(QJsonDocument(object), indented);
        QVERIFY2(!rawCharacter(printed), qPrintable(printed));
        QCOMPARE(QJsonDocument::fromJson(printed.toUtf8()).object(), object);
    }
}

void TestCliTexts::diagnosticLinesAreEscaped()
{
    QCOMPARE(diagnosticLine(u"loaded stored key for A\x1b]0;owned\x07"_s),
             u"loaded stored key for A\\x1b]0;owned\\x07"_s);
}

void TestCliTexts::keyTextRule_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("usable");

    QTest::newRow("letters and a space") << u"hub secret"_s << true;
    QTest::newRow("what the window's field takes") << u"Schl\u00fcssel=42!"_s << true;
    QTest::newRow("any printable character") << u"caf\u00e9 #1/\u00c9"_s << true;
    QTest::newRow("empty") << QString() << true;
    QTest::newRow("tab") << u"hub\tsecret"_s << false;
    QTest::newRow("carriage return") << u"hub secret\r"_s << false;
    QTest::newRow("escape") << u"a\x1b[2J"_s << false;
}

void TestCliTexts::keyTextRule()
{
    QFETCH(QString, text);
    QFETCH(bool, usable);
    QCOMPARE(isUsableKeyText(text), usable);
}

void TestCliTexts::tableColumnsLineUpOnTheTerminal_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<qsizetype>("width");

    QTest::newRow("ASCII") << u"Orvu-Hub3"_s << qsizetype(9);
    QTest::newRow("CJK, two columns each") << u"光網関"_s << qsizetype(6);
    QTest::newRow("Hangul") << u"게이트"_s << qsizetype(6);
    QTest::newRow("fullwidth letters") << u"ＨＵＢ"_s << qsizetype(6);
    QTest::newRow("a combining accent takes none") << u"Café"_s << qsizetype(4);
    QTest::newRow("beyond the BMP") << u"𠀀x"_s << qsizetype(3);
    QTest::newRow("escaped control characters") << u"A"_s << qsizetype(5);
}

void TestCliTexts::tableColumnsLineUpOnTheTerminal()
{
    QFETCH(QString, type);
    QFETCH(qsizetype, width);
    QCOMPARE(displayWidth(displayText(type)), width);
    // The third column starts in the same terminal column on every line.
    const QStringList lines =
        table({u"SERIAL"_s, u"TYPE"_s, u"VERSION"_s}, {{u"A-1"_s, type, u"1.0"_s}, {u"B-2"_s, u"x"_s, u"2.0"_s}})
            .split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    QList<qsizetype> starts;
    for (const QString &line : lines) {
        const qsizetype at = line.lastIndexOf(u"  "_s) + 2;
        starts << displayWidth(line.left(at));
    }
    QCOMPARE(starts[1], starts[0]);
    QCOMPARE(starts[2], starts[0]);
}

QTEST_GUILESS_MAIN(TestCliTexts)
#include "tst_cli_texts.moc"
