// The key change page: two masked fields that take only key characters,
// the mismatch message, and Save only when both agree.
#include "pagetest.h"

#include "changekeyscreen.h"
#include "floatingbutton.h"
#include "devicetile.h"
#include "keyvisibilitybutton.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace {

// The members are initialised in the order they are declared: the page needs the fixture and the
// device, and the spy needs the page. The page's key gate is fixture.keys, which agrees at once
// unless a test changes it.
struct KeyForm
{
    PageFixture fixture;
    DevicePtr device = pageDevice(u"Orvu-Tile"_s);
    ChangeKeyScreen *page = fixture.show(new ChangeKeyScreen(device, fixture.context()));
    QSignalSpy changes{page, &ChangeKeyScreen::changeKeyRequested};

    // isHidden() tells whether the label itself was hidden, whatever its parents' state.
    bool mismatchShown() const { return !page->mismatchText()->isHidden(); }
    // Clicks the real button, so a state in which it takes no clicks is tested too.
    void save() { QTest::mouseClick(page->saveButton(), Qt::LeftButton); }
};

} // namespace

// Every test function builds its own KeyForm, so no entry, gate answer or recorded signal passes
// from one to the next. The last one gives the whole application the dark theme, which then stays
// for anything run after it.
class TestChangeKeyScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startsEmptyAndMasked();
    void mismatchFollowsBothFields();
    void refusedCharactersLeaveTheFieldAlone_data();
    void refusedCharactersLeaveTheFieldAlone();
    void saveNeedsAgreeingEntries();
    void emptyKeyIsSentWhenBothAreEmpty();
    void cancelledKeyPromptSendsNothing();
    void saveButtonFollowsTheChange();
    void eachFieldCanBeShown_data();
    void eachFieldCanBeShown();
    void tabVisitsEachEyeAfterItsFieldAndShowsWhere();
};

void TestChangeKeyScreen::startsEmptyAndMasked()
{
    KeyForm form;
    QCOMPARE(form.page->windowTitle(), u"Security key"_s);
    for (QLineEdit *field : {form.page->newKeyField(), form.page->repeatedKeyField()}) {
        QVERIFY(field->text().isEmpty());
        // Masked until the user asks to see it.
        QCOMPARE(field->echoMode(), QLineEdit::Password);
    }
    const auto labels = form.page->findChildren<QLabel *>(u"fieldLabel"_s);
    QStringList texts;
    for (const QLabel *label : labels)
        texts << label->text();
    // The lists are compared in order, so the label of the new key must come first in the object
    // tree.
    QCOMPARE(texts, (QStringList{u"New security key"_s, u"Re-type new security key"_s}));
    // Two empty entries agree, so an untouched form shows no message.
    QVERIFY(!form.mismatchShown());
}

// Follows the entries through "abc" and "", "abc" and "ab", "abc" and "abc", "ab" and "abc", then
// back to agreement. The message must be right after each step, whichever field was edited.
void TestChangeKeyScreen::mismatchFollowsBothFields()
{
    KeyForm form;
    QTest::keyClicks(form.page->newKeyField(), u"abc"_s);
    QVERIFY(form.mismatchShown());
    QCOMPARE(form.page->mismatchText()->text(), u"Values do not match"_s);
    QTest::keyClicks(form.page->repeatedKeyField(), u"ab"_s);
    QVERIFY(form.mismatchShown());
    QTest::keyClicks(form.page->repeatedKeyField(), u"c"_s);
    QVERIFY(!form.mismatchShown());
    // Editing the first after both agreed shows it again.
    QTest::keyClick(form.page->newKeyField(), Qt::Key_Backspace);
    QVERIFY(form.mismatchShown());
    QTest::keyClicks(form.page->newKeyField(), u"c"_s);
    QVERIFY(!form.mismatchShown());
}

// The pasted texts mix allowed and refused characters. The rule is not simply ASCII: e acute is
// refused here, while saveNeedsAgreeingEntries() types a umlaut and has it accepted.
void TestChangeKeyScreen::refusedCharactersLeaveTheFieldAlone_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("pasted");
    QTest::newRow("space") << u" "_s << u"ab cd"_s;
    QTest::newRow("slash") << u"/"_s << u"ab/cd"_s;
    QTest::newRow("e acute") << u"\u00e9"_s << u"caf\u00e9"_s;
}

void TestChangeKeyScreen::refusedCharactersLeaveTheFieldAlone()
{
    QFETCH(QString, typed);
    QFETCH(QString, pasted);
    KeyForm form;
    for (QLineEdit *field : {form.page->newKeyField(), form.page->repeatedKeyField()}) {
        QTest::keyClicks(field, u"Key1"_s);
        // keyClicks() takes ASCII only, and one row types e acute.
        typeText(field, typed);
        QCOMPARE(field->text(), u"Key1"_s);
        QApplication::clipboard()->setText(pasted);
        field->paste();
        // A paste with one refused character is dropped whole: "ab/cd" adds neither "ab" nor
        // "abcd" to "Key1".
        QCOMPARE(field->text(), u"Key1"_s);
    }
}

void TestChangeKeyScreen::saveNeedsAgreeingEntries()
{
    KeyForm form;
    typeText(form.page->newKeyField(), u"N\u00e4w=Key!"_s);
    typeText(form.page->repeatedKeyField(), u"N\u00e4w=Kez!"_s);
    form.save();
    // Differing entries stop the change before the gate is asked, so the user would not be
    // prompted for a key in vain.
    QVERIFY(form.fixture.keys.asked.isEmpty());
    QVERIFY(form.changes.isEmpty());

    // Two backspaces and "y!" turn "Kez!" into "Key!", and the entries agree.
    QTest::keyClick(form.page->repeatedKeyField(), Qt::Key_Backspace);
    QTest::keyClick(form.page->repeatedKeyField(), Qt::Key_Backspace);
    QTest::keyClicks(form.page->repeatedKeyField(), u"y!"_s);
    form.save();
    // The fake gate answers without suspending unless holds is set, so the signal is already out
    // when save() returns and no waiting is needed.
    QCOMPARE(form.fixture.keys.asked, QList<DevicePtr>{form.device});
    QCOMPARE(form.changes.size(), 1);
    QCOMPARE(form.changes.first().at(0).value<DevicePtr>(), form.device);
    // The signal carries the text as typed, not a key derived from it.
    QCOMPARE(form.changes.first().at(1).toString(), u"N\u00e4w=Key!"_s);
    // The fields keep what was typed.
    QCOMPARE(form.page->newKeyField()->text(), u"N\u00e4w=Key!"_s);
}

// An empty key is a valid request, not a missing entry: the fields agree, so the signal goes out
// with an empty text.
void TestChangeKeyScreen::emptyKeyIsSentWhenBothAreEmpty()
{
    KeyForm form;
    form.save();
    QCOMPARE(form.changes.size(), 1);
    QCOMPARE(form.changes.first().at(1).toString(), QString());
}

void TestChangeKeyScreen::cancelledKeyPromptSendsNothing()
{
    KeyForm form;
    form.fixture.keys.answer = false;
    QTest::keyClicks(form.page->newKeyField(), u"new"_s);
    QTest::keyClicks(form.page->repeatedKeyField(), u"new"_s);
    form.save();
    // The gate was asked, so it is its refusal that holds the signal back and not a mismatch.
    QCOMPARE(form.fixture.keys.asked.size(), 1);
    QVERIFY(form.changes.isEmpty());
}

void TestChangeKeyScreen::saveButtonFollowsTheChange()
{
    KeyForm form;
    form.page->showState({form.device, ChangeAesKeyStatus::updatePending});
    QVERIFY(form.page->saveButton()->isBusy());
    // Both fields are empty and agree, so this click would send a change if the button were not
    // busy.
    form.save();
    QVERIFY(form.changes.isEmpty());
    form.page->showState({form.device, ChangeAesKeyStatus::updateFailed});
    QVERIFY(form.page->saveButton()->isEnabled());
    QCOMPARE(form.page->saveButton()->toolTip(), u"Save"_s);
}

void TestChangeKeyScreen::eachFieldCanBeShown_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("names"); // show, hide, save
    QTest::newRow("English") << u"en"_s << QStringList{u"Show key"_s, u"Hide key"_s, u"Save"_s};
    QTest::newRow("German") << u"de"_s
                            << QStringList{u"Schl\u00fcssel anzeigen"_s,
                                           u"Schl\u00fcssel verbergen"_s, u"Speichern"_s};
}

// Runs in both languages, since the eye buttons and Save have no visible text: their names appear
// only as tool tips and to screen readers.
void TestChangeKeyScreen::eachFieldCanBeShown()
{
    QFETCH(QString, language);
    QFETCH(QStringList, names);
    KeyForm form;
    form.fixture.catalogue.load(language);
    // The page was built with English texts. The event, delivered before sendEvent() returns,
    // makes it fetch them again from the catalogue just loaded.
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(form.page, &change);

    FloatingButton *save = form.page->saveButton();
    QCOMPARE(save->toolTip(), names[2]);
    QCOMPARE(save->accessibleName(), names[2]);

    // The entries differ; showing the second tells which one is wrong.
    QTest::keyClicks(form.page->newKeyField(), u"Key-1"_s);
    QTest::keyClicks(form.page->repeatedKeyField(), u"Kye-1"_s);
    QVERIFY(form.mismatchShown());
    const QList<KeyVisibilityButton *> eyes = form.page->visibilityButtons();
    QCOMPARE(eyes.size(), 2);
    const QList<QLineEdit *> fields{form.page->newKeyField(), form.page->repeatedKeyField()};
    // The eyes are expected in the order of the fields, so that eyes[i] belongs to fields[i].
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(eyes[i]->toolTip(), names[0]);
        QCOMPARE(eyes[i]->accessibleName(), names[0]);
    }
    eyes[1]->setFocus();
    QTest::keyClick(eyes[1], Qt::Key_Space);
    // displayText() is what the field draws, mask characters while it is masked, so equality with
    // the typed text shows that it can be read.
    QCOMPARE(fields[1]->displayText(), u"Kye-1"_s);
    // Each eye acts on its own field only; the first stays masked.
    QCOMPARE(fields[0]->echoMode(), QLineEdit::Password);
    QCOMPARE(eyes[1]->accessibleName(), names[1]);
    QCOMPARE(eyes[1]->toolTip(), names[1]);

    // Typing on in the shown field follows the same rules.
    fields[1]->selectAll();
    // Replaces the selected "Kye-1". The trailing space is refused as in a masked field, which
    // leaves "Key-1" and ends the mismatch.
    QTest::keyClicks(fields[1], u"Key-1 "_s);
    QCOMPARE(fields[1]->text(), u"Key-1"_s);
    QVERIFY(!form.mismatchShown());
}

void TestChangeKeyScreen::tabVisitsEachEyeAfterItsFieldAndShowsWhere()
{
    // The application's look: where the focus is must be seen in it.
    Theme::applyDarkTheme(*qApp, Theme::defaultColors());
    KeyForm form;
    QTest::keyClicks(form.page->newKeyField(), u"Key-1"_s);
    QTest::keyClicks(form.page->repeatedKeyField(), u"Key-1"_s);
    form.page->newKeyField()->setFocus(Qt::TabFocusReason);

    QList<QWidget *> stops;
    QList<QImage> focused;
    for (int i = 0; i < 5; ++i) {
        // Null unless the window is active, which PageFixture waits for.
        QWidget *at = QApplication::focusWidget();
        stops << at;
        QCoreApplication::processEvents(); // the focus style is drawn
        // The picture must be taken before Tab moves the focus on; it is compared below with the
        // same widget unfocused.
        focused << at->grab().toImage();
        QTest::keyClick(at, Qt::Key_Tab);
    }
    QCOMPARE(stops, (QList<QWidget *>{form.page->newKeyField(), form.page->visibilityButtons()[0],
                                       form.page->repeatedKeyField(),
                                       form.page->visibilityButtons()[1], form.page->saveButton()}));

    // Each stop looks different with the focus than without it.
    form.page->tile()->setFocusPolicy(Qt::ClickFocus);
    // Parks the focus on a widget that is none of the five stops, so all of them can be drawn
    // without it. With ClickFocus the tile stays out of the Tab order.
    form.page->tile()->setFocus(Qt::OtherFocusReason);
    for (int i = 0; i < stops.size(); ++i) {
        QVERIFY(!stops[i]->hasFocus());
        QCoreApplication::processEvents();
        // The entries have not changed since the first picture, so the focus is what should make
        // the difference.
        QVERIFY2(stops[i]->grab().toImage() != focused[i],
                 qPrintable(stops[i]->objectName() + u" shows no focus"_s));
    }
}

// Creates a QApplication, which the widgets, the clipboard and the focus need.
QTEST_MAIN(TestChangeKeyScreen)
#include "tst_changekeyscreen.moc"
