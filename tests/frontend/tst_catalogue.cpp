// Languages: which one the system's locales choose, and that the catalogue's
// tables, accessors and fallbacks give exactly the texts of the .ts files.
#include "language.h"
#include "messagecatalogue.h"

#include <QCoreApplication>
#include <QFile>
#include <QTest>
#include <QXmlStreamReader>

#include <functional>

using namespace Qt::StringLiterals;

using Accessor = QString (MessageCatalogue::*)() const;
// QTest columns and QFETCH carry their values as metatypes, so the pointer type has to be declared
// before accessors_data() can use it.
Q_DECLARE_METATYPE(Accessor)
// An accessor that takes arguments, called with "ARG1", "ARG2", ...
using Composer = std::function<QString(const MessageCatalogue &)>;
// std::function gives calls with different argument lists one common type, so that they fit into
// one column.
Q_DECLARE_METATYPE(Composer)

namespace {

// id -> translation of one .ts file.
QMap<QString, QString> readTable(const QString &file)
{
    // A file that cannot be opened gives an empty table, not an error; tablesHaveTheSameKeys() is
    // where that becomes a failure with a message.
    QMap<QString, QString> table;
    QFile ts(file);
    if (!ts.open(QIODevice::ReadOnly))
        return table;
    QXmlStreamReader xml(&ts);
    QString id;
    // A syntax error in the XML also makes atEnd() true, so the loop ends and the entries read up
    // to there are returned.
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        // The id is an attribute of the message element, while the text sits in a translation
        // element inside it, so the id is remembered until that element turns up. An id that
        // occurs twice keeps its later text.
        if (xml.name() == u"message")
            id = xml.attributes().value(u"id"_s).toString();
        else if (xml.name() == u"translation")
            table.insert(id, xml.readElementText());
    }
    return table;
}

QMap<QString, QString> english()
{
    // The macro must expand to a string literal, since it is joined to the file name at compile
    // time. The file is read anew at each call.
    return readTable(QStringLiteral(KELVARION_TRANSLATIONS "/kelvarion_en.ts"));
}

QMap<QString, QString> german()
{
    return readTable(QStringLiteral(KELVARION_TRANSLATIONS "/kelvarion_de.ts"));
}

} // namespace

// The row names of accessors_data() and accessorsWithArguments_data() are more than labels: the
// tests take them as message ids to look up in the .ts files.
class TestCatalogue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void languageChoice_data();
    void languageChoice();
    void canonicalNames_data();
    void canonicalNames();
    void tablesHaveTheSameKeys();
    void accessors_data();
    void accessors();
    void accessorsWithArguments_data();
    void accessorsWithArguments();
    void argumentIsInsertedUntouched();
    void germanFallsBackToEnglish();
    void unsupportedLocaleGivesEnglishDefaults();
};

void TestCatalogue::languageChoice_data()
{
    // The locales stand in order of preference.
    QTest::addColumn<QStringList>("preferred");
    QTest::addColumn<QString>("language");

    QTest::newRow("French only") << QStringList{u"fr-FR"_s} << u"en"_s;
    QTest::newRow("German (Austria)") << QStringList{u"de-AT"_s} << u"de"_s;
    // French has no table, so the search goes on to the second entry instead of settling for
    // English at once.
    QTest::newRow("French, then German") << QStringList{u"fr-FR"_s, u"de-DE"_s} << u"de"_s;
    // English is a supported language like German, so it wins by coming first and the German entry
    // is not reached.
    QTest::newRow("English (UK), then German") << QStringList{u"en-GB"_s, u"de-DE"_s} << u"en"_s;
    QTest::newRow("German (Switzerland), underscore") << QStringList{u"de_CH"_s} << u"de"_s;
    QTest::newRow("old three-letter code") << QStringList{u"deu"_s} << u"de"_s;
    QTest::newRow("nothing preferred") << QStringList{} << u"en"_s;
}

void TestCatalogue::languageChoice()
{
    QFETCH(QStringList, preferred);
    QFETCH(QString, language);

    // The chosen name goes straight into load(), so the row checks both steps together. The
    // "_locale" entry names the language of the table that answered. As the default passed with it
    // is "en" too, language() is compared as well.
    const QString chosen = chooseInterfaceLocale(preferred);
    MessageCatalogue catalogue;
    catalogue.load(chosen);
    QCOMPARE(catalogue.text("_locale", u"en"), language);
    QCOMPARE(catalogue.language(), language == u"de" ? std::optional(Language::german)
                                                     : std::optional(Language::english));
}

void TestCatalogue::canonicalNames_data()
{
    // The canonical form has the language in small letters, then an underscore and the region in
    // capitals, whatever the case or separator of the input.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("canonical");

    QTest::newRow("language only") << u"de"_s << u"de"_s;
    QTest::newRow("hyphen, small country") << u"de-ch"_s << u"de_CH"_s;
    QTest::newRow("capital language") << u"EN_gb"_s << u"en_GB"_s;
    // Of the three parts only language and region remain: "sr-Latn-RS" becomes "sr_RS".
    QTest::newRow("script dropped") << u"sr-Latn-RS"_s << u"sr_RS"_s;
    QTest::newRow("numeric region") << u"es-419"_s << u"es_419"_s;
    // "iw" is the former code for Hebrew and has to come out as today's "he".
    QTest::newRow("old language code") << u"iw-IL"_s << u"he_IL"_s;
}

void TestCatalogue::canonicalNames()
{
    QFETCH(QString, name);
    QFETCH(QString, canonical);
    QCOMPARE(canonicalLocaleName(name), canonical);
}

void TestCatalogue::tablesHaveTheSameKeys()
{
    const auto en = english();
    const auto de = german();
    // This check must come before the comparison of keys, because two unreadable files would both
    // give empty tables and compare as equal.
    QVERIFY2(!en.isEmpty(), "kelvarion_en.ts could not be read");
    // QMap returns its keys sorted, so the order of the messages within the two files does not
    // matter.
    QCOMPARE(de.keys(), en.keys());
    QCOMPARE(en.value(u"_locale"_s), u"en"_s);
    QCOMPARE(de.value(u"_locale"_s), u"de"_s);
}

// Every accessor against both tables: a wrong key or a wrong English
// default in the code shows up here.
void TestCatalogue::accessors_data()
{
    QTest::addColumn<Accessor>("accessor");
// ROW(about) makes a row named "about" that holds &MessageCatalogue::about, so an accessor must
// bear the same name as its message id. A new accessor without arguments needs a line here, or no
// row covers it.
#define ROW(key) QTest::newRow(#key) << Accessor(&MessageCatalogue::key)
    ROW(about);
    ROW(aesKey);
    ROW(aesKeyCheckInvalidKey);
    ROW(aesKeyCheckTitle);
    ROW(aesKeyEnterNew);
    ROW(aesKeyReEnterNew);
    ROW(appName);
    ROW(cancelButton);
    ROW(changeAesKey);
    ROW(changeDeviceSpecificConfig);
    ROW(changeNetworkSettings);
    ROW(closeButton);
    ROW(confirmRebootDevice);
    ROW(confirmRestoreFactorySettings);
    ROW(deviceAlternativeDNSServer);
    ROW(deviceAutoIP);
    ROW(deviceDHCP);
    ROW(deviceDNSName);
    ROW(deviceDefaultGateway);
    ROW(deviceDeviceType);
    ROW(deviceEncryptionEnabled);
    ROW(deviceFirmwareVersion);
    ROW(deviceInfoTitle);
    ROW(deviceIpAddress);
    ROW(deviceNetworkSettings);
    ROW(devicePreferredDNSServer);
    ROW(deviceSerialNumber);
    ROW(deviceSettings);
    ROW(deviceSpecificConfig);
    ROW(deviceSubnetMask);
    ROW(dismissButton);
    ROW(dnsNameValidationErrorText);
    ROW(encParameterTooltip);
    ROW(firmwareDone);
    ROW(firmwareError);
    ROW(firmwareUpload);
    ROW(firmwareNotAsked);
    ROW(firmwareNoBootloader);
    ROW(firmwareUpdateRefused);
    ROW(firmwareLastBlock);
    ROW(firmwareStoppedBeforeSending);
    ROW(firmwareStoppedBeforeBlocks);
    ROW(firmwareStageEntering);
    ROW(firmwareStageWaiting);
    ROW(firmwareStageFinding);
    ROW(firmwareStageAnnouncing);
    ROW(firmwareStageRestarting);
    ROW(firmwareNotBack);
    ROW(firmwareInBootloader);
    ROW(hideButton);
    ROW(batchConfigurationUnreadable);
    ROW(batchKeyRefused);
    ROW(batchRestartRefused);
    ROW(batchResetRefused);
    ROW(batchNotStarted);
    ROW(batchWaitsInBootloader);
    ROW(batchWaiting);
    ROW(batchUpdated);
    ROW(batchRestarted);
    ROW(batchReset);
    ROW(batchRestarting);
    ROW(batchStopped);
    ROW(batchStopping);
    ROW(stopButton);
    ROW(updateFirmwareAction);
    ROW(restartAction);
    ROW(restartButton);
    ROW(closeDuringWork);
    ROW(closeAnywayButton);
    ROW(hideKey);
    ROW(ipValidationErrorText);
    ROW(networkName);
    ROW(noSettingsAvailable);
    ROW(okButton);
    ROW(pleaseWait);
    ROW(readFailed);
    ROW(rebootDevice);
    ROW(rebootFailed);
    ROW(rebootedSuccessfully);
    ROW(refreshButtonTooltip);
    ROW(refreshDevices);
    ROW(resetFailed);
    ROW(resetKeys);
    ROW(resetSuccessfully);
    ROW(restoreFactorySettings);
    ROW(saveKey);
    ROW(saveTooltip);
    ROW(sendEmpty);
    ROW(sendEmptyTooltip);
    ROW(showKey);
    ROW(updateFailed);
    ROW(valueRequired);
    ROW(valuesDoNotMatch);
    ROW(wasSuccessfullyUpdated);
    ROW(wereSuccessfullyUpdated);
    ROW(searchAddresses);
    ROW(searchAddressesHint);
    ROW(searchEntryMalformed);
    ROW(searchEntryNotUnicast);
    ROW(searchEntryReversed);
    ROW(searchEntryTooLarge);
    ROW(scanEvery30Seconds);
    ROW(exportDeviceList);
    ROW(csvFiles);
    ROW(jsonFiles);
    ROW(isAFolder);
    ROW(diskFull);
    ROW(spaceCharacter);
    ROW(discardChanges);
    ROW(discardButton);
    ROW(noDevicesFound);
    ROW(noDeviceMatchesHint);
    ROW(saveAnywayButton);
    ROW(sortBy);
    ROW(orderFound);
    ROW(newKeyNotStored);
    ROW(subnetMaskNotContiguous);
    ROW(ipAddressMulticast);
    ROW(ipAddressLoopback);
    ROW(ipAddressReserved);
    ROW(ipAddressMissing);
    ROW(dnsNameHyphen);
    ROW(saveAnyway);
    ROW(readNeedsKey);
    ROW(keyIgnored);
    ROW(scanCutShort);
#undef ROW
}

void TestCatalogue::accessors()
{
    QFETCH(Accessor, accessor);
    // The row's name is the message id, so the expected text comes from the .ts file and is not
    // repeated here.
    const QString key = QString::fromLatin1(QTest::currentDataTag());

    // One catalogue is loaded three times on purpose: each load() must fully replace the table of
    // the one before.
    MessageCatalogue catalogue;
    catalogue.load(u"en"_s);
    QCOMPARE((catalogue.*accessor)(), english().value(key));
    catalogue.load(u"de_DE"_s);
    QCOMPARE((catalogue.*accessor)(), german().value(key));
    // Without any table the accessor's own default is what is left.
    catalogue.load(u"ja_JP"_s);
    // The German table was loaded last. English is expected here, so nothing of it may remain
    // after a locale without a table.
    QCOMPARE((catalogue.*accessor)(), english().value(key));
}

void TestCatalogue::accessorsWithArguments_data()
{
    QTest::addColumn<Composer>("compose");
    QTest::addColumn<QStringList>("arguments"); // what %1, %2 ... become

    const QString a = u"ARG1"_s;
// The lambda captures by value because it runs after this function has returned and its local text
// is gone. A list of several places stands in parentheses, since the preprocessor would otherwise
// split it at its commas; QStringList ({...}) is still a valid construction.
#define ROW(key, places, ...)                                                                  \
    QTest::newRow(#key) << Composer([=](const MessageCatalogue &c) { return c.key(__VA_ARGS__); }) \
                        << QStringList places
    ROW(encParameterInfo, {a}, a);
    // The two numbers differ, so an accessor that swaps its arguments fails.
    ROW(firmwareBlockUnanswered, ({u"17"_s, u"18"_s}), 17, 18);
    ROW(firmwareStoppedBeforeBlock, ({u"17"_s, u"18"_s}), 17, 18);
    ROW(firmwareStageWriting, ({u"17"_s, u"18"_s}), 17, 18);
    ROW(firmwareNowVersion, ({u"ARG1"_s}), u"ARG1"_s);
    ROW(batchAlreadyAtVersion, ({u"ARG1"_s}), u"ARG1"_s);
    ROW(batchUpdatedTo, ({u"ARG1"_s}), u"ARG1"_s);
    ROW(batchFailed, ({u"ARG1"_s}), u"ARG1"_s);
    ROW(batchSkipped, ({u"ARG1"_s}), u"ARG1"_s);
    ROW(batchFirmwareTitle, ({u"17"_s}), 17);
    ROW(batchRestartTitle, ({u"17"_s}), 17);
    ROW(batchSummary, ({u"17"_s, u"18"_s, u"19"_s}), 17, 18, 19);
    ROW(selectedDevices, ({u"17"_s}), 17);
    ROW(confirmBatchRestart, ({u"17"_s}), 17);
    ROW(ipConflictWith, {a}, a);
    ROW(lastSeen, {a}, a);
    ROW(exportDone, {a}, a);
    ROW(exportFailed, {a}, a);
    ROW(folderMissing, {a}, a);
    ROW(notAFolder, {a}, a);
    ROW(writeNotPermitted, {a}, a);
    ROW(dnsNameCharacter, {a}, a);
    ROW(quoted, {a}, a);
    ROW(tooLongCharacters, ({u"19"_s, u"15"_s}), 19, 15);
    // Numbers must go in as plain digits: 65535 may not become "65,535" or, in German, "65.535".
    ROW(numberRange, ({u"0"_s, u"65535"_s}), 0, 65535);
    ROW(tooLongBytes, ({u"21"_s, u"12"_s}), 21, 12);
    ROW(byteCount, ({u"6"_s, u"12"_s}), 6, 12);
    ROW(noDevicesHint, {a}, a);
    ROW(noDeviceMatches, {a}, a);
    ROW(moreProblems, {u"4"_s}, 4);
    ROW(confirmAddressInUse, ({a, u"ARG2"_s}), a, u"ARG2"_s);
    ROW(deviceAtAddress, ({a, u"ARG2"_s}), a, u"ARG2"_s);
#undef ROW
}

// The table's text with its places filled, in both languages and without
// a table: a wrong key or default shows up here as for the plain texts.
void TestCatalogue::accessorsWithArguments()
{
    QFETCH(Composer, compose);
    QFETCH(QStringList, arguments);
    const QString key = QString::fromLatin1(QTest::currentDataTag());
    // Fills the places one after the other, so "%1 of %2" with 17 and 18 becomes "17 of 18". This
    // is sound because no argument in the rows contains a percent sign. No row has more than three
    // arguments, so "%1" cannot match the start of a "%10".
    const auto filled = [&arguments](QString text) {
        for (qsizetype i = 0; i < arguments.size(); ++i)
            text.replace(u'%' + QString::number(i + 1), arguments[i]);
        return text;
    };

    MessageCatalogue catalogue;
    catalogue.load(u"en"_s);
    QCOMPARE(compose(catalogue), filled(english().value(key)));
    catalogue.load(u"de_DE"_s);
    QCOMPARE(compose(catalogue), filled(german().value(key)));
    catalogue.load(u"ja_JP"_s);
    // With no table loaded, the accessor's built-in default must have the same places as the
    // English text, not just the same words.
    QCOMPARE(compose(catalogue), filled(english().value(key)));
}

void TestCatalogue::argumentIsInsertedUntouched()
{
    MessageCatalogue catalogue;
    catalogue.load(u"de"_s);
    // The argument holds a "%1" of its own and spaces at both ends. All of it must arrive as
    // given: the place is filled once, the inserted text is not searched for places again, and
    // nothing is trimmed.
    QCOMPARE(catalogue.encParameterInfo(u" Pass%1word "_s),
             u"Verschlüsselter Parameter  Pass%1word . Aktueller Wert eventuell nicht sichtbar"_s);
    catalogue.load(u"en_US"_s);
    QCOMPARE(catalogue.encParameterInfo(u"PIN"_s),
             u"Encrypted parameter PIN. Current value may not be visible"_s);
}

void TestCatalogue::germanFallsBackToEnglish()
{
    // These tables are incomplete on purpose, which lets the test see each step of the search: the
    // German table, then the English one, then the default.
    MessageCatalogue catalogue(QStringLiteral(KELVARION_PARTIAL_TABLES));
    catalogue.load(u"de_AT"_s);
    // The German table has this entry, so it answers ahead of the English one.
    QCOMPARE(catalogue.resetKeys(), u"Gespeicherte Schlüssel zurücksetzen"_s);
    // "about" is missing from this German table; a changed English text
    // would show that the English table, not the default, answered.
    QCOMPARE(catalogue.about(), u"Info"_s);
    // The caller's default differs from the table's text here, which shows that the English table
    // comes before it.
    QCOMPARE(catalogue.text("about", u"not the table"), u"Info"_s);
    QCOMPARE(catalogue.text("noSuchKey", u"the default"), u"the default"_s);
}

void TestCatalogue::unsupportedLocaleGivesEnglishDefaults()
{
    MessageCatalogue catalogue;
    catalogue.load(u"fr_FR"_s);
    // No table fits French, so there is no language to report, yet locale() still returns the name
    // that was loaded.
    QCOMPARE(catalogue.language(), std::nullopt);
    QCOMPARE(catalogue.locale(), u"fr_FR"_s);
    QCOMPARE(catalogue.closeButton(), u"CLOSE"_s);
    // The hyphenated name must find the German table too, and a load without a table must not keep
    // a later one from working.
    catalogue.load(u"de-CH"_s);
    QCOMPARE(catalogue.closeButton(), u"SCHLIESSEN"_s);
    QCOMPARE(catalogue.updateFailed(), u"konnten nicht aktualisiert werden"_s);
    // The product name is the same in German.
    QCOMPARE(catalogue.appName(), u"Kelvarion"_s);
}

// The .moc include below must stay, as the class with Q_OBJECT is defined in this source file and
// its generated code is compiled along with it.
QTEST_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
