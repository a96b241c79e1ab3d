// The device-specific settings page: one editor per parameter by data
// type, edits written straight into the device's records, the encrypted
// parameters' rules, and what Save asks for.
#include "pagetest.h"

#include "floatingbutton.h"
#include "specificsettingsoperation.h"
#include "specificsettingsscreen.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

// Registers DataType with Qt's meta-type system, through which addColumn<DataType>() and QFETCH
// carry a value from a _data function to its test.
Q_DECLARE_METATYPE(DataType)

namespace {

// Unscoped, so an id passes as a plain int to editor(), errorText() and find(). The data tables
// still write int(level), because operator<< must receive exactly the type its column was declared
// with.
enum Id
{
    level = 1,   // uInt8
    port = 2,    // uInt16
    serial = 3,  // uInt32
    enabled = 4, // bool
    site = 5,    // string, at most 8
    notes = 6,   // string, no limit
    secret = 7,  // stringenc, value hidden by the device
    token = 8,   // stringenc with a value
};

// Builds one record as a device would hold it. A maxLength of -1, the default, leaves a text
// without a limit; Notes depends on this when it takes 300 characters.
DeviceConfigurationParameter parameter(const QString &name, int id, DataType type, QVariant data,
                                       int maxLength = -1)
{
    DeviceConfigurationParameter p;
    p.name = name;
    p.id = id;
    p.dataType = type;
    p.data = std::move(data);
    p.maxLength = maxLength;
    return p;
}

// A shown page over a device with one parameter of each kind. Page and test work on the same
// device, so record() sees an edit as soon as the page writes it. Members are destroyed in reverse
// order: the spy goes first and the fixture last.
struct SpecificForm
{
    PageFixture fixture;
    DevicePtr device = pageDevice(u"Orvu-Tile"_s);
    SpecificSettingsScreen *page = nullptr;
    std::unique_ptr<QSignalSpy> saves;

    explicit SpecificForm(bool networkEncryption, bool withParameters = true)
    {
        // The configuration is optional and has to hold a value before the next line can set a
        // flag in it.
        device->configuration = NetworkConfiguration{};
        device->configuration->networkEncryption = networkEncryption;
        if (withParameters) {
            ParameterMap &p = device->parameters;
            p.insert(parameter(u"Level"_s, level, DataType::uInt8, quint32(5)));
            p.insert(parameter(u"Port"_s, port, DataType::uInt16, quint32(8080)));
            // Above 2147483647, the largest signed 32-bit number, so a detour through int anywhere
            // between record and field would show up as -294967296.
            p.insert(parameter(u"Serial"_s, serial, DataType::uInt32, quint32(4000000000u)));
            p.insert(parameter(u"Enabled"_s, enabled, DataType::Bool, true));
            p.insert(parameter(u"Site"_s, site, DataType::string, u"hall"_s, 8));
            p.insert(parameter(u"Notes"_s, notes, DataType::string, QString()));
            p.insert(parameter(u"Secret"_s, secret, DataType::stringenc, QString(), 16));
            p.insert(parameter(u"Token"_s, token, DataType::stringenc, u"abc"_s, 16));
        }
        // The records are in place before the page is constructed, since nothing here tells the
        // page about parameters inserted later.
        page = fixture.show(new SpecificSettingsScreen(device, fixture.context()));
        // A spy needs its sender at construction, and the page exists only from the line above;
        // hence the pointer instead of a plain member.
        saves = std::make_unique<QSignalSpy>(page, &SpecificSettingsScreen::saveRequested);
    }

    // Null when the id belongs to a check box, as box() is for a text field. The tests use the
    // result unchecked, so the id must match the kind of editor.
    QLineEdit *field(int id) const { return qobject_cast<QLineEdit *>(page->editor(id)); }
    QCheckBox *box(int id) const { return qobject_cast<QCheckBox *>(page->editor(id)); }
    // Dereferences the lookup directly: the id must be in the map, which rules this out for a form
    // built without parameters.
    const DeviceConfigurationParameter &record(int id) const
    {
        return *device->parameters.find(id);
    }
    // A real click instead of a call, so a disabled or busy button gets the chance to ignore it.
    void save() { QTest::mouseClick(page->saveButton(), Qt::LeftButton); }
    // The ids whose records Save would send.
    QList<int> sentIds() const
    {
        QList<int> ids;
        const auto records = splitValueRecords(specificValuesPayloads(device->parameters).full);
        // Each record starts with its id in two bytes, high byte first: 0x00 0x08 gives 8, and
        // 0x01 0x02 would give 258. The quint8 casts keep a byte of 0x80 or more from turning
        // negative before the shift.
        for (const QByteArray &record : records)
            ids << ((quint8(record[0]) << 8) | quint8(record[1]));
        return ids;
    }
};

// Empties the field with keys, as a user would. setText() would not do: QLineEdit emits textEdited
// only for edits made by the user, not for text set by code.
void erase(QLineEdit *field)
{
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
}

} // namespace

// QtTest runs each slot by itself, once for every row when a slot of the same name ending in _data
// exists. Every test builds its own device and page; only the clipboard is shared, and the paste
// tests fill it right before use.
class TestSpecificSettingsScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void oneEditorPerParameterInTheDevicesOrder();
    void numbersRefuseWhatDoesNotFit_data();
    void numbersRefuseWhatDoesNotFit();
    void textsCountBytesAndRefuseWhatDoesNotFit_data();
    void textsCountBytesAndRefuseWhatDoesNotFit();
    void longTextFromTheDeviceJudgedAlikeReadOrTyped();
    void textLengthFollowsTheParameter();
    void textLengthCountsUtf8Bytes_data();
    void textLengthCountsUtf8Bytes();
    void deviceTextIsShownAsPlainText();
    void checkBoxWritesTheRecord();
    void encryptedFieldNeedsNetworkEncryption();
    void typingIntoAnEncryptedFieldClearsSendEmpty();
    void sendEmptyDecidesWhatIsSent_data();
    void sendEmptyDecidesWhatIsSent();
    void emptiedNumberRefusesTheSave();
    void noParametersStillSaves();
    void saveButtonFollowsTheWrite();
    void cancelledKeyPromptSendsNothing();
};

void TestSpecificSettingsScreen::oneEditorPerParameterInTheDevicesOrder()
{
    SpecificForm form(true);
    QCOMPARE(form.page->windowTitle(), u"Device specific settings"_s);
    QCOMPARE(form.field(level)->text(), u"5"_s);
    QCOMPARE(form.field(port)->text(), u"8080"_s);
    QCOMPARE(form.field(serial)->text(), u"4000000000"_s);
    QVERIFY(form.box(enabled)->isChecked());
    // A check box carries the parameter's name as its own text, so the name is looked for there
    // and not among the labels below.
    QCOMPARE(form.box(enabled)->text(), u"Enabled"_s);
    QCOMPARE(form.field(site)->text(), u"hall"_s);
    QCOMPARE(form.field(token)->text(), u"abc"_s);

    // Labels are the device's names; only the encrypted one is composed.
    QStringList labels;
    const auto shown = form.page->findChildren<QLabel *>(u"fieldLabel"_s);
    for (const QLabel *label : shown)
        labels << label->text();
    QVERIFY(labels.contains(u"Port"_s));
    QVERIFY(labels.contains(u"Encrypted parameter Secret. Current value may not be visible"_s));

    // Top to bottom in the order the device listed them.
    int lastY = -1;
    for (int id : {level, port, serial, enabled, site, notes, secret, token}) {
        // Positions are mapped to the page because editors may sit in different containers, whose
        // own y values have different origins. The comparison is strict, so two editors side by
        // side in one row would fail too.
        const int y = form.page->editor(id)->mapTo(form.page, QPoint()).y();
        QVERIFY2(y > lastY, qPrintable(QString::number(id)));
        lastY = y;
    }
}

void TestSpecificSettingsScreen::numbersRefuseWhatDoesNotFit_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("typed");  // one keystroke each, after emptying
    QTest::addColumn<QString>("pasted"); // then pasted at the end
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("said"); // under the field

    // "3" and "30" fit, but the third key would make 300, above 255. That key alone is refused,
    // and the field keeps 30.
    QTest::newRow("uInt8: 300 stops at 30")
        << u"en"_s << int(level) << u"300"_s << QString() << u"30"_s
        << u"A whole number from 0 to 255"_s;
    QTest::newRow("uInt8: a letter") << u"en"_s << int(level) << u"3x"_s << QString() << u"3"_s
                                     << u"A whole number from 0 to 255"_s;
    QTest::newRow("uInt16: 99999 pasted")
        << u"en"_s << int(port) << QString() << u"99999"_s << QString()
        << u"A whole number from 0 to 65535"_s;
    // The paste is judged as one piece: the "2" is not rescued from "2a", so the field stays at 1
    // and does not become 12.
    QTest::newRow("uInt16: a paste with a letter")
        << u"en"_s << int(port) << u"1"_s << u"2a"_s << u"1"_s << u"A whole number from 0 to 65535"_s;
    // The limit is 4294967295, so this value would wrap to 0 in 32 bits if it were cut down
    // instead of refused.
    QTest::newRow("uInt32: one past the largest")
        << u"en"_s << int(serial) << QString() << u"4294967296"_s << QString()
        << u"A whole number from 0 to 4294967295"_s;
    // The value is judged, not the number of digits: seven characters are fine because they still
    // mean 65535. The leading zeros stay in the field and in the record.
    QTest::newRow("uInt16: what fits says nothing")
        << u"en"_s << int(port) << u"0065535"_s << QString() << u"0065535"_s << QString();
    QTest::newRow("German: uInt16 99999")
        << u"de"_s << int(port) << u"9999"_s << u"9"_s << u"9999"_s
        << u"Eine ganze Zahl von 0 bis 65535"_s;
}

void TestSpecificSettingsScreen::numbersRefuseWhatDoesNotFit()
{
    QFETCH(QString, language);
    QFETCH(int, id);
    QFETCH(QString, typed);
    QFETCH(QString, pasted);
    QFETCH(QString, shown);
    QFETCH(QString, said);

    SpecificForm form(true);
    // Loaded after the page is shown, so the message must come out in the language current at the
    // refusal, not the one the page was built in.
    form.fixture.catalogue.load(language);
    QLineEdit *field = form.field(id);
    field->setFocus();
    erase(field);
    QTest::keyClicks(field, typed);
    if (!pasted.isEmpty()) {
        QApplication::clipboard()->setText(pasted);
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    }
    QCOMPARE(field->text(), shown);
    // The record must hold the very text of the field, down to the leading zeros of "0065535" and
    // to an empty text when the whole paste was refused.
    QCOMPARE(form.record(id).data.toString(), shown);
    QLabel *error = form.page->errorText(id);
    // isHidden() reports the label's own state, whereas isVisible() would also depend on whether
    // its parents are on screen.
    QCOMPARE(!error->isHidden(), !said.isEmpty());
    if (!said.isEmpty())
        QCOMPARE(error->text(), said);

    // The next keystroke that is taken clears it.
    field->end(false);
    // Backspace in an empty field changes nothing, so the rows whose paste was refused into an
    // empty field type a digit instead.
    if (field->text().isEmpty())
        QTest::keyClicks(field, u"1"_s);
    else
        QTest::keyClick(field, Qt::Key_Backspace);
    QVERIFY(error->isHidden());
}

void TestSpecificSettingsScreen::textLengthFollowsTheParameter()
{
    SpecificForm form(true);
    erase(form.field(site));
    // Nine letters against a limit of eight: the ninth key is refused while the earlier ones stay.
    QTest::keyClicks(form.field(site), u"ABCDEFGHI"_s);
    QCOMPARE(form.field(site)->text(), u"ABCDEFGH"_s);
    QCOMPARE(form.record(site).data.toString(), u"ABCDEFGH"_s);

    const QString longText(300, u'n');
    QTest::keyClicks(form.field(notes), longText);
    QCOMPARE(form.record(notes).data.toString(), longText);
}

void TestSpecificSettingsScreen::textLengthCountsUtf8Bytes_data()
{
    QTest::addColumn<DataType>("type");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");

    // Five characters but six bytes, as the u umlaut takes two. A limit that counted characters
    // would let the extra "n" of the first row in.
    const QString kueche = u"K\u00FCche"_s;   // 6 bytes
    const QString zaehler = u"Z\u00E4hler \u20AC"_s; // 11 bytes
    QTest::newRow("K\u00fcche fills six bytes")
        << DataType::string << 6 << QString() << kueche + u'n' << kueche;
    QTest::newRow("Z\u00e4hler \u20ac fits eleven")
        << DataType::string << 11 << QString() << zaehler << zaehler;
    // The text before the euro sign is seven characters in eight bytes. The sign needs three more,
    // which makes 11 of 10, so it is refused as a whole and never split.
    QTest::newRow("the euro would cross ten")
        << DataType::string << 10 << QString() << zaehler << zaehler.chopped(1);
    QTest::newRow("encrypted text counts bytes too")
        << DataType::stringenc << 6 << QString() << kueche + u'n' << kueche;
    QTest::newRow("a longer value from the device is shown whole")
        << DataType::string << 4 << kueche << QString() << kueche;
    // Already six bytes of four: the old text is kept rather than cut, but a further character is
    // refused.
    QTest::newRow("and cannot grow") << DataType::string << 4 << kueche << u"x"_s << kueche;
}

void TestSpecificSettingsScreen::textLengthCountsUtf8Bytes()
{
    QFETCH(DataType, type);
    QFETCH(int, maxLength);
    QFETCH(QString, initial);
    QFETCH(QString, typed);
    QFETCH(QString, shown);

    PageFixture fixture;
    const DevicePtr device = pageDevice(u"Orvu-Tile"_s);
    device->configuration = NetworkConfiguration{};
    // The encrypted row needs this: its field is disabled without network encryption, and a
    // disabled field takes no keys.
    device->configuration->networkEncryption = true;
    device->parameters.insert(parameter(u"Room"_s, 1, type, initial, maxLength));
    auto *page = fixture.show(new SpecificSettingsScreen(device, fixture.context()));
    auto *field = qobject_cast<QLineEdit *>(page->editor(1));
    QVERIFY(field);
    field->setFocus();
    field->end(false);
    typeText(field, typed);
    QCOMPARE(field->text(), shown);
    QCOMPARE(device->parameters.find(1)->data.toString(), shown);
}

void TestSpecificSettingsScreen::textsCountBytesAndRefuseWhatDoesNotFit_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<DataType>("type");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("counted");
    QTest::addColumn<QString>("said");

    const QString kitchen = u"K\u00FCche im Erdgeschoss"_s; // 20 characters, 21 bytes
    // The message counts what the text would have become, 4 bytes of "Hall" plus 21 pasted, hence
    // 25. The counter keeps to what is really in the field, 4.
    QTest::newRow("a room name past twelve bytes")
        << u"en"_s << DataType::string << kitchen << u"Hall"_s << u"4/12 bytes"_s
        << u"Too long: 25 of 12 bytes"_s;
    QTest::newRow("encrypted, the same")
        << u"en"_s << DataType::stringenc << kitchen << u"Hall"_s << u"4/12 bytes"_s
        << u"Too long: 25 of 12 bytes"_s;
    // Seven bytes with the leading space, so 4 + 7 = 11 stays within 12 and the paste goes in
    // unaltered.
    QTest::newRow("what fits is taken whole")
        << u"en"_s << DataType::string << u" K\u00FCche"_s << u"Hall K\u00FCche"_s
        << u"11/12 bytes"_s << QString();
    QTest::newRow("German") << u"de"_s << DataType::string << kitchen << u"Hall"_s
                            << u"4/12 Bytes"_s << u"Zu lang: 25 von 12 Bytes"_s;
}

void TestSpecificSettingsScreen::textsCountBytesAndRefuseWhatDoesNotFit()
{
    QFETCH(QString, language);
    QFETCH(DataType, type);
    QFETCH(QString, pasted);
    QFETCH(QString, shown);
    QFETCH(QString, counted);
    QFETCH(QString, said);

    PageFixture fixture;
    // Loaded before the page is built, because the counter's first text is already checked in that
    // language below.
    fixture.catalogue.load(language);
    const DevicePtr device = pageDevice(u"Orvu-Tile"_s);
    device->configuration = NetworkConfiguration{};
    device->configuration->networkEncryption = true;
    device->parameters.insert(parameter(u"Room"_s, 1, type, u"Hall"_s, 12));
    auto *page = fixture.show(new SpecificSettingsScreen(device, fixture.context()));
    auto *field = qobject_cast<QLineEdit *>(page->editor(1));
    QCOMPARE(page->lengthCounter(1)->text(), language == u"de" ? u"4/12 Bytes"_s : u"4/12 bytes"_s);

    field->setFocus();
    field->end(false);
    QApplication::clipboard()->setText(pasted);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    // Refused whole or taken whole: never cut to what fits.
    QCOMPARE(field->text(), shown);
    QCOMPARE(device->parameters.find(1)->data.toString(), shown);
    QCOMPARE(page->lengthCounter(1)->text(), counted);
    QCOMPARE(!page->errorText(1)->isHidden(), !said.isEmpty());
    if (!said.isEmpty())
        QCOMPARE(page->errorText(1)->text(), said);
}

void TestSpecificSettingsScreen::longTextFromTheDeviceJudgedAlikeReadOrTyped()
{
    PageFixture fixture;
    const DevicePtr device = pageDevice(u"Orvu-Tile"_s);
    device->configuration = NetworkConfiguration{};
    device->parameters.insert(parameter(u"Room"_s, 1, DataType::string, u"K\u00FCche"_s, 4));
    auto *page = fixture.show(new SpecificSettingsScreen(device, fixture.context()));
    QSignalSpy saves(page, &SpecificSettingsScreen::saveRequested);
    auto *field = qobject_cast<QLineEdit *>(page->editor(1));

    // As read: six bytes of four, and it says so; unchanged it may go back.
    QCOMPARE(page->lengthCounter(1)->text(), u"6/4 bytes"_s);
    QCOMPARE(page->errorText(1)->text(), u"Too long: 6 of 4 bytes"_s);
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    QCOMPARE(saves.size(), 1);

    // Changed but still too long, it is not sent; short enough, it is.
    field->setFocus();
    field->end(false);
    // Removes the "e" and leaves five bytes. Shortening is accepted even though the result is
    // still over the limit; otherwise a text that is too long could never be brought down.
    QTest::keyClick(field, Qt::Key_Backspace);
    QCOMPARE(page->errorText(1)->text(), u"Too long: 5 of 4 bytes"_s);
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    QCOMPARE(saves.size(), 1);
    QTest::keyClick(field, Qt::Key_Backspace);
    QVERIFY(page->errorText(1)->isHidden());
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    QCOMPARE(saves.size(), 2);
}

void TestSpecificSettingsScreen::deviceTextIsShownAsPlainText()
{
    PageFixture fixture;
    // The device's name carries markup as well, so a label that shows it falls under the same
    // check as the parameter names.
    const DevicePtr device = pageDevice(u"<b>Hub</b>"_s);
    device->configuration = NetworkConfiguration{};
    const QString markup = u"<i>Mode</i>"_s;
    const QString escape = u"\x1b[31mred"_s;
    device->parameters.insert(parameter(markup, 1, DataType::uInt8, quint32(1)));
    device->parameters.insert(parameter(escape, 2, DataType::stringenc, QString(), 16));
    auto *page = fixture.show(new SpecificSettingsScreen(device, fixture.context()));

    QStringList texts;
    const auto labels = page->findChildren<QLabel *>();
    for (QLabel *label : labels) {
        if (label->text().isEmpty())
            continue;
        // QLabel's default, AutoText, would render the markup from the device, so every label with
        // text must have been set to plain explicitly.
        QCOMPARE(label->textFormat(), Qt::PlainText);
        texts << label->text();
    }
    QVERIFY(texts.contains(markup));
    QVERIFY(texts.contains(fixture.catalogue.encParameterInfo(escape)));
}

void TestSpecificSettingsScreen::checkBoxWritesTheRecord()
{
    SpecificForm form(true);
    clickCheckBox(form.box(enabled));
    QCOMPARE(form.record(enabled).data, QVariant(false));
}

void TestSpecificSettingsScreen::encryptedFieldNeedsNetworkEncryption()
{
    SpecificForm off(false);
    QLineEdit *secretField = off.field(secret);
    QVERIFY(!secretField->isEnabled());
    // The tooltip gives the reason for the greyed field; with encryption on it must be gone, as
    // checked at the end.
    QCOMPARE(secretField->toolTip(), u"Changes only possible with network encryption enabled"_s);
    // The value is empty, so "Send empty value" can be ticked all the same.
    QCheckBox *sendEmpty = off.page->sendEmptyBox(secret);
    QVERIFY(sendEmpty->isEnabled());
    QCOMPARE(sendEmpty->text(), u"Send empty value"_s);
    QVERIFY(sendEmpty->toolTip().startsWith(u"Empty values are normally not sent"_s));
    clickCheckBox(sendEmpty);
    QVERIFY(off.record(secret).sendEmpty);
    // With a value, the box is greyed.
    QVERIFY(!off.page->sendEmptyBox(token)->isEnabled());

    SpecificForm on(true);
    QVERIFY(on.field(secret)->isEnabled());
    QVERIFY(on.field(secret)->toolTip().isEmpty());
}

void TestSpecificSettingsScreen::typingIntoAnEncryptedFieldClearsSendEmpty()
{
    SpecificForm form(true);
    QCheckBox *sendEmpty = form.page->sendEmptyBox(secret);
    clickCheckBox(sendEmpty);
    QVERIFY(form.record(secret).sendEmpty);

    QTest::keyClicks(form.field(secret), u"pw"_s);
    QCOMPARE(form.record(secret).data.toString(), u"pw"_s);
    QVERIFY(!form.record(secret).sendEmpty);
    QVERIFY(!sendEmpty->isChecked());
    QVERIFY(!sendEmpty->isEnabled());

    erase(form.field(secret));
    QVERIFY(sendEmpty->isEnabled());
    // Emptying the field makes the box available again but does not bring the old tick back:
    // sending an empty value has to be chosen anew.
    QVERIFY(!sendEmpty->isChecked());
}

void TestSpecificSettingsScreen::sendEmptyDecidesWhatIsSent_data()
{
    QTest::addColumn<bool>("emptied");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<bool>("sent");
    // The fourth combination, ticked with the value kept, has no row because the box is greyed
    // while the field holds a value.
    QTest::newRow("value kept") << false << false << true;
    QTest::newRow("emptied, unticked") << true << false << false;
    QTest::newRow("emptied, ticked") << true << true << true;
}

void TestSpecificSettingsScreen::sendEmptyDecidesWhatIsSent()
{
    QFETCH(bool, emptied);
    QFETCH(bool, ticked);
    QFETCH(bool, sent);
    SpecificForm form(true);
    // Emptying comes first: the box for Token is disabled while "abc" is in the field, and a click
    // on it would do nothing.
    if (emptied)
        erase(form.field(token));
    if (ticked)
        clickCheckBox(form.page->sendEmptyBox(token));
    form.save();
    // The save is asked for in every row. An encrypted value left empty and unticked is simply
    // missing from the records; it does not block the others as an empty number does.
    QCOMPARE(form.saves->size(), 1);
    QCOMPARE(form.sentIds().contains(token), sent);
}

void TestSpecificSettingsScreen::emptiedNumberRefusesTheSave()
{
    SpecificForm form(true);
    erase(form.field(port));
    // Emptying alone is no error, since the user may be about to type a new number; only Save
    // complains.
    QVERIFY(form.page->errorText(port)->isHidden());
    form.save();
    QVERIFY(form.saves->isEmpty());
    // The check comes before the key prompt, so nobody is asked for a key for a save that cannot
    // happen.
    QVERIFY(form.fixture.keys.asked.isEmpty());
    QVERIFY(!form.page->errorText(port)->isHidden());
    QCOMPARE(form.page->errorText(port)->text(), u"Please enter a value"_s);
    QVERIFY(form.field(port)->property("invalid").toBool());

    QTest::keyClicks(form.field(port), u"80"_s);
    QVERIFY(form.page->errorText(port)->isHidden());
    form.save();
    QCOMPARE(form.saves->size(), 1);
}

void TestSpecificSettingsScreen::noParametersStillSaves()
{
    // With no records there is nothing to find fault with, and Save must still go through rather
    // than be greyed.
    SpecificForm form(true, false);
    QVERIFY(form.page->saveButton()->isEnabled());
    form.save();
    QCOMPARE(form.saves->size(), 1);
}

void TestSpecificSettingsScreen::saveButtonFollowsTheWrite()
{
    SpecificForm form(true);
    form.page->showState({form.device, SpecificSettingsStatus::updatePending});
    QVERIFY(form.page->saveButton()->isBusy());
    // A click while the write is pending must not ask for a second one.
    form.save();
    QVERIFY(form.saves->isEmpty());
    form.page->showState({form.device, SpecificSettingsStatus::updateSuccessful});
    QVERIFY(!form.page->saveButton()->isBusy());
    QVERIFY(form.page->saveButton()->isEnabled());
}

void TestSpecificSettingsScreen::cancelledKeyPromptSendsNothing()
{
    SpecificForm form(true);
    // Makes the fixture's key prompt answer as if cancelled; it must be set before save(), which
    // triggers the prompt.
    form.fixture.keys.answer = false;
    erase(form.field(level));
    QTest::keyClicks(form.field(level), u"9"_s);
    form.save();
    // Asked exactly once and before saveRequested, so a cancelled prompt leaves the signal unsent.
    QCOMPARE(form.fixture.keys.asked.size(), 1);
    QVERIFY(form.saves->isEmpty());
    // The edit stays in the record until the values are read again.
    QCOMPARE(form.record(level).data.toString(), u"9"_s);
}

// Supplies main() with the QApplication that widgets need. The .moc include after it is required
// because a class with Q_OBJECT is defined in this .cpp file.
QTEST_MAIN(TestSpecificSettingsScreen)
#include "tst_specificsettingsscreen.moc"
