// The dialogs: key prompt input rules and outcomes, which dialogs a click
// outside closes, the about box and the progress dialog's close rules.
#include "taskrun.h"
#include "shelltest.h"

#include "aboutbox.h"
#include "aeskeycheckcontroller.h"
#include "appwindow.h"
#include "deviceinfodialog.h"
#include "dialogresult.h"
#include "keystore.h"
#include "licenseregistry.h"
#include "messagecatalogue.h"
#include "progressdialog.h"
#include "resetkeysdialog.h"
#include "keyvisibilitybutton.h"
#include "searchaddressesdialog.h"
#include "securitykey.h"
#include "securitykeydialog.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

using namespace Qt::StringLiterals;

// Receives the links the about box opens instead of a browser.
class LinkCatcher : public QObject
{
    Q_OBJECT

public:
    // Links pile up here in the order they were opened and nothing clears them.
    // aboutBoxLinksAndLicences() compares the whole list, so a test that opened an https link
    // before it would make it fail.
    QList<QUrl> opened;

public Q_SLOTS:
    void open(const QUrl &url) { opened << url; }
};

// Types text key by key, letters outside ASCII included (QTest::keyClicks
// handles ASCII only).
static void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Runs each test in a fresh window with its own key store, controller and device, all made in
// init(). The tests open a dialog in that window, drive it with mouse and key events, and then
// look at the dialog, the controller's state, the key on the device or the result the dialog
// finished with. The catalogue, the licences and the link catcher are shared by all tests.
class TestDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void keyFieldFilter_data();
    void keyFieldFilter();
    void modeSwitchKeepsTextAndTightensEdits();
    void okInstallsTheKeyAndCloses();
    void okWithImpossibleHexKeyStaysOpen();
    void cancelResetsTheController();
    void keyTypedAtOnceReachesTheCheck();
    void enterPressesTheFocusedButton_data();
    void enterPressesTheFocusedButton();
    void escapeCancels_data();
    void escapeCancels();
    void eyeShowsAndHidesTheKey();
    void germanCloseIsSpelledOut();
    void clickOutside_data();
    void clickOutside();
    void legalLineYears_data();
    void legalLineYears();
    void versionText_data();
    void versionText();
    void aboutBoxLinksAndLicences();
    void searchAddressesJudgedAsTyped();
    void searchAddressErrorsStayInView_data();
    void searchAddressErrorsStayInView();
    void progressDialogShowsOnce();
    void progressDialogWaitsForTheDialogAbove();

private:
    SecurityKeyDialog *openKeyPrompt();

    QTemporaryDir m_home;
    MessageCatalogue m_catalogue;
    LicenseRegistry m_licenses;
    std::unique_ptr<KeyStore> m_store;
    // Built on *m_store, so it is declared after the store and is destroyed before it.
    std::unique_ptr<AesKeyCheckController> m_keyCheck;
    // Owned by hand: init() creates it and cleanup() deletes it.
    AppWindow *m_window = nullptr;
    DevicePtr m_device;
    LinkCatcher m_links;
};

void TestDialogs::initTestCase()
{
    QVERIFY(m_home.isValid());
    m_catalogue.load(u"en"_s);
    m_licenses = LicenseRegistry::shipped();
    // Added after the shipped entries, which is why aboutBoxLinksAndLicences() expects "Router
    // icon" at the end of the package list.
    m_licenses.add(routerIconCredit());
    // Qt calls the handler by the name "open", so that method has to stay a slot taking a QUrl.
    // From here on https links go to m_links and no browser starts.
    QDesktopServices::setUrlHandler(u"https"_s, &m_links, "open");
}

void TestDialogs::init()
{
    m_catalogue.load(u"en"_s); // a test may have switched to German
    // A store in a folder of its own, never opened: nothing is written.
    m_store = std::make_unique<KeyStore>(m_home.path(), nullptr);
    m_keyCheck = std::make_unique<AesKeyCheckController>(*m_store);
    m_window = new AppWindow;
    m_window->resize(900, 700);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    m_window->activateWindow();
    // Widgets get the keyboard focus only in an active window, and several tests send their keys
    // to whatever widget has the focus.
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    m_device = makeDevice(u"Orvu-Hub3"_s, u"HUB-1"_s);
}

void TestDialogs::cleanup()
{
    // Taken down in the reverse order of init(): first the window the dialogs were opened in, then
    // the controller they were given, last the store under the controller.
    delete m_window;
    m_keyCheck.reset();
    m_store.reset();
}

// The prompt works on the shared m_keyCheck, so a mode set there before this call already applies
// to the first key typed. Tests for hex keys therefore call hexModeChanged() first.
SecurityKeyDialog *TestDialogs::openKeyPrompt()
{
    auto *dialog = new SecurityKeyDialog(m_device, *m_keyCheck, m_catalogue, m_window);
    dialog->open();
    return dialog;
}

void TestDialogs::keyFieldFilter_data()
{
    QTest::addColumn<bool>("hexMode");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("field");

    QTest::newRow("text: letters and digits") << false << u"Abc123"_s << u"Abc123"_s;
    QTest::newRow("text: allowed signs") << false << u".=!?%()+:;*-"_s << u".=!?%()+:;*-"_s;
    QTest::newRow("text: German letters") << false << u"ßÜÄÖüäö"_s << u"ßÜÄÖüäö"_s;
    // A refused character is dropped by itself and typing goes on after it: of "a b" the field
    // keeps "ab".
    QTest::newRow("text: space refused") << false << u"a b"_s << u"ab"_s;
    QTest::newRow("text: # refused") << false << u"#1"_s << u"1"_s;
    QTest::newRow("text: _ refused") << false << u"x_y"_s << u"xy"_s;
    QTest::newRow("hex: digits") << true << u"0A"_s << u"0A"_s;
    QTest::newRow("hex: g refused") << true << u"0g1"_s << u"01"_s;
    QTest::newRow("hex: small letters") << true << u"beef"_s << u"beef"_s;
}

void TestDialogs::keyFieldFilter()
{
    QFETCH(bool, hexMode);
    QFETCH(QString, typed);
    QFETCH(QString, field);

    m_keyCheck->hexModeChanged(hexMode);
    SecurityKeyDialog *dialog = openKeyPrompt();
    typeText(dialog->keyField(), typed);
    QCOMPARE(dialog->keyField()->text(), field);
    // The controller has to hold what the field accepted, not what was typed: for "x_y" both end
    // up with "xy".
    QCOMPARE(m_keyCheck->state().keyText, field);

    // Deleting everything is always allowed.
    dialog->keyField()->selectAll();
    QTest::keyClick(dialog->keyField(), Qt::Key_Delete);
    QCOMPARE(dialog->keyField()->text(), QString());
}

void TestDialogs::modeSwitchKeepsTextAndTightensEdits()
{
    SecurityKeyDialog *dialog = openKeyPrompt();
    QLineEdit *field = dialog->keyField();
    QCOMPARE(dialog->modeButton()->text(), u"Aa"_s);
    // The z is fine as text but is no hex digit, so the switch below leaves the field with content
    // its new mode would not accept.
    QTest::keyClicks(field, u"zA0"_s);

    QTest::mouseClick(dialog->modeButton(), Qt::LeftButton);
    QVERIFY(m_keyCheck->state().hexMode);
    QCOMPARE(dialog->modeButton()->text(), u"0x"_s);
    QCOMPARE(field->text(), u"zA0"_s);

    // While a non-hex letter stays, every edit is refused, even a deletion.
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, u"1"_s);
    QCOMPARE(field->text(), u"zA0"_s);
    // Replacing the text with hex digits in one edit is fine.
    field->selectAll();
    // Typing over a selection is a single edit, and its result is judged as a whole. Here that is
    // "F" alone, with no z left in it.
    QTest::keyClicks(field, u"F"_s);
    QCOMPARE(field->text(), u"F"_s);

    QTest::mouseClick(dialog->modeButton(), Qt::LeftButton);
    QCOMPARE(dialog->modeButton()->text(), u"Aa"_s);
}

void TestDialogs::okInstallsTheKeyAndCloses()
{
    SecurityKeyDialog *dialog = openKeyPrompt();
    // The click has to turn saving off, so that the accepted key goes to the device only and
    // keyStored stays false below.
    dialog->saveCheckBox()->click();
    QVERIFY(!m_keyCheck->state().savePermanently);
    // The task is made while the dialog is still open, before the click that closes it, and is run
    // to its end afterwards. The other tests that wait for a result keep the same order.
    auto result = dialogResult(dialog);

    // An empty field is a key too: the digest of no text.
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    QVERIFY(!dialog->isOpen());
    QCOMPARE(testsupport::runTask(std::move(result)), std::optional<int>(OverlayDialog::Accepted));
    QVERIFY(m_device->aesKey);
    QCOMPARE(m_device->aesKey->toHex(), QByteArray("d47674ac2c7e54972b55dccb0338e717"));
    QVERIFY(!m_device->keyStored);
    // Accepting also puts the controller back to its defaults, so the next prompt does not start
    // with this key or with saving turned off.
    QCOMPARE(m_keyCheck->state(), AesKeyCheckState{});
}

void TestDialogs::okWithImpossibleHexKeyStaysOpen()
{
    m_keyCheck->hexModeChanged(true);
    SecurityKeyDialog *dialog = openKeyPrompt();
    QVERIFY(dialog->invalidText()->isHidden());
    // Each of the 31 letters is a valid hex digit, so the field takes them all. Together they make
    // fifteen and a half bytes, which only shows when OK is pressed.
    QTest::keyClicks(dialog->keyField(), QString(31, u'a'));
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);

    QVERIFY(dialog->isOpen());
    QVERIFY(dialog->invalidText()->isVisible());
    QCOMPARE(dialog->invalidText()->text(), u"The security key is invalid."_s);
    QCOMPARE(dialog->keyField()->text(), QString(31, u'a'));
    // The refused key must not have reached the device either.
    QVERIFY(!m_device->aesKey);

    // Typing clears the message; a 32-digit key then goes through.
    QTest::keyClicks(dialog->keyField(), u"a"_s);
    QVERIFY(dialog->invalidText()->isHidden());
    // Return in the key field does what a click on OK does.
    QTest::keyClick(dialog->keyField(), Qt::Key_Return);
    QVERIFY(!dialog->isOpen());
    // The 32 letters pair up into 16 bytes, each "aa" becoming 0xaa.
    QCOMPARE(m_device->aesKey, QByteArray(16, '\xaa'));
}

void TestDialogs::cancelResetsTheController()
{
    // Hex mode and the text typed below both differ from the defaults, so the final comparison can
    // tell a reset from a state that was never touched.
    m_keyCheck->hexModeChanged(true);
    SecurityKeyDialog *dialog = openKeyPrompt();
    QTest::keyClicks(dialog->keyField(), u"12"_s);
    auto result = dialogResult(dialog);
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    QCOMPARE(testsupport::runTask(std::move(result)), std::optional<int>(OverlayDialog::Rejected));
    QCOMPARE(m_keyCheck->state(), AesKeyCheckState{});
    QVERIFY(!m_device->aesKey);
}

void TestDialogs::keyTypedAtOnceReachesTheCheck()
{
    SecurityKeyDialog *dialog = openKeyPrompt();
    auto result = dialogResult(dialog);
    // Typed where the keyboard is, without a click: the space is refused by
    // the field rather than switching the mode.
    QCOMPARE(m_window->focusWidget(), dialog->keyField());
    QTest::keyClicks(m_window->focusWidget(), u"Sec ret1"_s);
    QCOMPARE(dialog->modeButton()->text(), u"Aa"_s);
    QTest::keyClick(m_window->focusWidget(), Qt::Key_Return);

    QCOMPARE(testsupport::runTask(std::move(result)), std::optional<int>(OverlayDialog::Accepted));
    // The key is made from "Secret1", the text without the refused space.
    QCOMPARE(m_device->aesKey, keyFromText(u"Secret1"_s));
}

void TestDialogs::enterPressesTheFocusedButton_data()
{
    // Holds the object name by which the test finds the widget.
    QTest::addColumn<QString>("focused");
    QTest::addColumn<int>("result");
    QTest::newRow("CANCEL") << u"cancelButton"_s << int(OverlayDialog::Rejected);
    QTest::newRow("OK") << u"okButton"_s << int(OverlayDialog::Accepted);
    // Neither the key field nor the check box uses Return for itself, so both rows expect the same
    // outcome as OK.
    QTest::newRow("key field") << u"keyField"_s << int(OverlayDialog::Accepted);
    QTest::newRow("check box") << u"saveKeyCheckBox"_s << int(OverlayDialog::Accepted);
}

void TestDialogs::enterPressesTheFocusedButton()
{
    QFETCH(QString, focused);
    QFETCH(int, result);
    SecurityKeyDialog *dialog = openKeyPrompt();
    QTest::keyClicks(dialog->keyField(), u"Key1"_s);
    auto answer = dialogResult(dialog);
    auto *target = dialog->findChild<QWidget *>(focused);
    QVERIFY(target);
    target->setFocus();
    QTest::keyClick(target, Qt::Key_Return);
    QCOMPARE(testsupport::runTask(std::move(answer)), std::optional<int>(result));
    // The device gets a key exactly when the prompt was accepted. In the CANCEL row "Key1" was
    // typed as well and must not be installed.
    QCOMPARE(m_device->aesKey.has_value(), result == int(OverlayDialog::Accepted));
}

void TestDialogs::escapeCancels_data()
{
    QTest::addColumn<QString>("dialogName");
    QTest::newRow("key prompt") << u"securityKeyDialog"_s;
    QTest::newRow("device info") << u"deviceInfoDialog"_s;
    QTest::newRow("reset stored keys") << u"resetKeysDialog"_s;
}

void TestDialogs::escapeCancels()
{
    QFETCH(QString, dialogName);
    OverlayDialog *dialog = nullptr;
    if (dialogName == u"securityKeyDialog") {
        // The mode and the text move the controller away from its defaults. Without them the state
        // comparison at the end would hold even if Escape reset nothing.
        m_keyCheck->hexModeChanged(true);
        dialog = openKeyPrompt();
        QTest::keyClicks(static_cast<SecurityKeyDialog *>(dialog)->keyField(), u"12"_s);
    } else if (dialogName == u"deviceInfoDialog") {
        dialog = new DeviceInfoDialog(*m_device, m_catalogue, m_window);
        dialog->open();
    } else {
        dialog = new ResetKeysDialog(m_catalogue, m_window);
        dialog->open();
    }
    // The last branch above takes any other name, so this makes sure the dialog that opened is the
    // one the data row asked for.
    QCOMPARE(dialog->objectName(), dialogName);
    auto result = dialogResult(dialog);
    // Sent to the widget that has the focus, not to the dialog itself: opening the dialog must
    // have brought the focus to a place from which Escape reaches it.
    QTest::keyClick(m_window->focusWidget(), Qt::Key_Escape);
    QCOMPARE(testsupport::runTask(std::move(result)), std::optional<int>(OverlayDialog::Rejected));
    // The key prompt cancels as CANCEL does: the controller starts afresh.
    QCOMPARE(m_keyCheck->state(), AesKeyCheckState{});
    QVERIFY(!m_device->aesKey);
}

void TestDialogs::eyeShowsAndHidesTheKey()
{
    SecurityKeyDialog *dialog = openKeyPrompt();
    QLineEdit *field = dialog->keyField();
    KeyVisibilityButton *eye = dialog->visibilityButton();
    QCOMPARE(field->echoMode(), QLineEdit::Password);
    QCOMPARE(eye->toolTip(), u"Show key"_s);
    QCOMPARE(eye->accessibleName(), u"Show key"_s);

    QTest::keyClicks(field, u"Key1"_s);
    eye->setFocus();
    // Space presses a focused button, so this covers the keyboard way to show the key, and the
    // mouse click further down covers hiding it again.
    QTest::keyClick(eye, Qt::Key_Space);
    QCOMPARE(field->echoMode(), QLineEdit::Normal);
    QCOMPARE(field->displayText(), u"Key1"_s);
    QCOMPARE(eye->toolTip(), u"Hide key"_s);
    QCOMPARE(eye->accessibleName(), u"Hide key"_s);
    QVERIFY(dialog->isOpen());

    QTest::mouseClick(eye, Qt::LeftButton);
    QCOMPARE(field->echoMode(), QLineEdit::Password);
    // displayText() returns what the field paints, which is the mask in password mode. text()
    // would return "Key1" in both modes and prove nothing.
    QVERIFY(field->displayText() != u"Key1"_s);
}

void TestDialogs::germanCloseIsSpelledOut()
{
    // A catalogue of its own keeps m_catalogue in English for the window and the other dialogs.
    MessageCatalogue german;
    german.load(u"de"_s);
    auto *info = new DeviceInfoDialog(*m_device, german, m_window);
    info->open();
    // Searched without a name, so it takes the first push button found in the dialog. Another
    // button placed before the close button would be picked instead.
    auto *close = info->findChild<QPushButton *>();
    QVERIFY(close);
    QCOMPARE(close->text(), u"SCHLIESSEN"_s);
    // Closed here, before the local catalogue the dialog was built with goes out of scope.
    info->reject();
}

void TestDialogs::clickOutside_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<bool>("closes");

    QTest::newRow("device info") << u"info"_s << true;
    QTest::newRow("reset stored keys") << u"reset"_s << true;
    QTest::newRow("about") << u"about"_s << true;
    // Opened directly on the window, without the about box below it, so the click outside meets
    // this page alone.
    QTest::newRow("licence page") << u"licences"_s << true;
    QTest::newRow("security key") << u"key"_s << false;
}

void TestDialogs::clickOutside()
{
    QFETCH(QString, dialog);
    QFETCH(bool, closes);

    OverlayDialog *opened = nullptr;
    if (dialog == u"info")
        opened = new DeviceInfoDialog(*m_device, m_catalogue, m_window);
    else if (dialog == u"reset")
        opened = new ResetKeysDialog(m_catalogue, m_window);
    else if (dialog == u"about")
        opened = new AboutBox(m_licenses, m_window);
    else if (dialog == u"licences")
        opened = new LicensePage(m_licenses, m_window);
    else
        opened = new SecurityKeyDialog(m_device, *m_keyCheck, m_catalogue, m_window);
    opened->open();
    QSignalSpy finished(opened, &OverlayDialog::finished);

    // A press on the card itself never closes anything.
    QTest::mouseClick(opened->findChild<QWidget *>(u"dialogCard"_s), Qt::LeftButton, {},
                      QPoint(10, 10));
    QVERIFY(opened->isOpen());

    clickOnBarrier(opened);
    // The dialog must be closed exactly when the data row says so: the key prompt has to survive
    // the click, so that a stray one does not lose a half-typed key.
    QCOMPARE(!opened->isOpen(), closes);
    if (closes)
        QCOMPARE(finished.value(0).value(0).toInt(), int(OverlayDialog::Rejected));
    // Escape is no stray click: it is the keyboard's CANCEL, and closes even
    // the key prompt (escapeCancels checks what that sends).
    if (!closes) {
        // Sent to the dialog itself, while escapeCancels() sends it to the focused widget.
        QTest::keyClick(opened, Qt::Key_Escape);
        QVERIFY(!opened->isOpen());
        QCOMPARE(finished.value(0).value(0).toInt(), int(OverlayDialog::Rejected));
    }
}

void TestDialogs::legalLineYears_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<QString>("years");

    // The blank after the year matters: startsWith() with "© 2023 " fails for "© 2023-2024", so a
    // range cannot pass as a single year.
    QTest::newRow("2023") << 2023 << u"© 2023 "_s;
    QTest::newRow("2024") << 2024 << u"© 2023-2024 "_s;
    QTest::newRow("2031") << 2031 << u"© 2023-2031 "_s;
}

void TestDialogs::legalLineYears()
{
    QFETCH(int, year);
    QFETCH(QString, years);
    QVERIFY2(legalLine(year).startsWith(years), qPrintable(legalLine(year)));
}

void TestDialogs::versionText_data()
{
    QTest::addColumn<QString>("product");
    QTest::addColumn<QString>("shown");

    QTest::newRow("plain") << u"1.4.2"_s << u"1.4.2"_s;
    QTest::newRow("build metadata") << u"1.4.2+git.5f3a"_s << u"1.4.2"_s;
    // The cut is at the first plus sign, so "+a+b" goes as a whole, while the pre-release part
    // "-rc1" before it stays.
    QTest::newRow("two plus signs") << u"2.0.0-rc1+a+b"_s << u"2.0.0-rc1"_s;
    QTest::newRow("none") << QString() << QString();
}

void TestDialogs::versionText()
{
    QFETCH(QString, product);
    QFETCH(QString, shown);
    QCOMPARE(displayVersion(product), shown);
}

void TestDialogs::aboutBoxLinksAndLicences()
{
    auto *about = new AboutBox(m_licenses, m_window);
    about->open();
    QCOMPARE(about->findChild<QLabel *>(u"legalLine"_s)->text(),
             legalLine(QDate::currentDate().year()));
    QVERIFY(!about->findChild<QLabel *>(u"logo"_s)->pixmap().isNull());

    const auto labels = about->findChildren<QLabel *>();
    for (QLabel *label : labels) {
        // Splitting the label's text at the double quotes makes field 1 the first quoted value,
        // which is the address in a plain href="...". A quoted attribute placed before it would be
        // sent instead. Emitting linkActivated stands in for a click on the link.
        if (label->text().contains(u"href"))
            Q_EMIT label->linkActivated(label->text().section(u'"', 1, 1));
    }
    // Compares the number of links and their order too: the maker's label has to be found before
    // the product's.
    QCOMPARE(m_links.opened, (QList<QUrl>{QUrl(QString::fromUtf16(kMakerSite)),
                                          QUrl(QString::fromUtf16(kProductSite))}));
    QVERIFY(about->isOpen());

    QTest::mouseClick(about->findChild<QPushButton *>(u"viewLicensesButton"_s), Qt::LeftButton);
    // The last open dialog is taken to be the one the button has just opened. The cast gives null
    // if that is not a licence page, which the next check reports.
    auto *page = qobject_cast<LicensePage *>(openDialogs(m_window).last());
    QVERIFY(page);
    auto *packages = page->findChild<QListWidget *>(u"licensePackages"_s);
    QStringList names;
    for (int row = 0; row < packages->count(); ++row)
        names << packages->item(row)->text();
    QCOMPARE(names, (QStringList{u"Qt"_s, u"OpenSSL"_s, u"QCoro"_s, u"QtKeychain"_s,
                                 u"Material Design icons"_s, u"Router icon"_s}));
    // A limit of 100 characters also catches an entry whose text is only a name or a short note,
    // not just an empty one.
    for (const LicenseEntry &entry : m_licenses.entries())
        QVERIFY2(entry.text.size() > 100, qPrintable(entry.package + u" has no licence text"_s));
}

void TestDialogs::searchAddressesJudgedAsTyped()
{
    auto *dialog = new SearchAddressesDialog({u"198.19.5.0/24"_s}, m_catalogue, m_window);
    dialog->open();
    QCOMPARE(dialog->editor()->toPlainText(), u"198.19.5.0/24"_s);
    QVERIFY(dialog->okButton()->isEnabled());
    QVERIFY(dialog->problems()->isHidden());

    // Ctrl+End puts the cursor behind the last character, so Return starts a new line there and
    // the block already listed stays whole.
    QTest::keyClick(dialog->editor(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(dialog->editor(), Qt::Key_Return);
    QTest::keyClicks(dialog->editor(), u"10.0.0.0/8"_s);
    // One refused line is enough to disable OK, although the first line is still good.
    QVERIFY(!dialog->okButton()->isEnabled());
    QCOMPARE(dialog->problems()->text(), u"10.0.0.0/8: Larger than a /16 (65,536 addresses)"_s);

    // Each line is judged on its own, and every refused one is named.
    dialog->editor()->setPlainText(u"198.19.5.1-198.19.5.9\n\n198.19.7\n198.19.9.9-198.19.9.1"_s);
    QCOMPARE(dialog->problems()->text(),
             u"198.19.7: Not an address, a range or a block\n"
             u"198.19.9.9-198.19.9.1: The range ends before it starts"_s);
    QVERIFY(!dialog->okButton()->isEnabled());

    // Every line fine, but together more than a scan may ask.
    dialog->editor()->setPlainText(u"198.19.0.0/16\n198.18.0.0/24"_s);
    // Each block would pass alone, so only the sum is refused. The expected figure leaves out the
    // first and the last address of each block: 65,534 for the /16 and 254 for the /24 make
    // 65,788.
    QCOMPARE(dialog->problems()->text(),
             u"65788 addresses in all, more than a scan may ask (65,536)"_s);
    QVERIFY(!dialog->okButton()->isEnabled());

    dialog->editor()->setPlainText(u" 198.19.5.1 - 198.19.5.9 \n\n198.19.7.7\n"_s);
    QVERIFY(dialog->okButton()->isEnabled());
    // Blanks at both ends of a line are trimmed and empty lines are dropped, but the blanks around
    // the dash stay as typed. Four lines of text become two entries.
    QCOMPARE(dialog->entries(), (QStringList{u"198.19.5.1 - 198.19.5.9"_s, u"198.19.7.7"_s}));
    QSignalSpy finished(dialog, &OverlayDialog::finished);
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toInt(), int(OverlayDialog::Accepted));
}

void TestDialogs::searchAddressErrorsStayInView_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<int>("refusedLines");
    QTest::addColumn<QString>("lastProblem");

    QTest::newRow("English, 1280x720, one refused line")
        << u"en"_s << QSize(1280, 720) << 1 << u"10.0.0.0/8: Larger than a /16 (65,536 addresses)"_s;
    // Two reasons are spelled out and the rest is only counted: 12 refused lines leave "10 more",
    // and the 5 lines of the German row leave 3.
    QTest::newRow("English, 1280x720, a dozen refused lines")
        << u"en"_s << QSize(1280, 720) << 12 << u"and 10 more"_s;
    // What a 1280x720 screen at 200 % leaves, in the longer language.
    QTest::newRow("German, 640x360") << u"de"_s << QSize(640, 360) << 5 << u"und 3 weitere"_s;
}

void TestDialogs::searchAddressErrorsStayInView()
{
    QFETCH(QString, language);
    QFETCH(QSize, window);
    QFETCH(int, refusedLines);
    QFETCH(QString, lastProblem);

    // Loaded before the dialog is built from it. The next init() goes back to English.
    m_catalogue.load(language);
    m_window->resize(window);
    // A long list kept from before, then refused lines typed at its end.
    QStringList kept;
    for (int i = 1; i <= 20; ++i)
        kept << u"198.19.5.%1"_s.arg(i);
    auto *dialog = new SearchAddressesDialog(kept, m_catalogue, m_window);
    dialog->open();
    QPlainTextEdit *editor = dialog->editor();
    QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
    for (int i = 0; i < refusedLines; ++i) {
        QTest::keyClick(editor, Qt::Key_Return);
        // The first line is refused for its size. The later ones, such as "198.19.1", have only
        // three parts and are no address, so every typed line is refused and no two are alike.
        QTest::keyClicks(editor, i == 0 ? u"10.0.0.0/8"_s : u"198.19.%1"_s.arg(i));
    }
    QVERIFY(!dialog->okButton()->isEnabled());
    QTRY_VERIFY(!dialog->problems()->isHidden());
    // Lets pending layout and paint events run first, as the geometry checked below would
    // otherwise be that of an unfinished layout.
    QCoreApplication::processEvents();

    // The reasons are whole in view beside the disabled OK, not scrolled
    // away under the editor.
    QLabel *problems = dialog->problems();
    // visibleRegion() is cut down by the parents, so it equals the full rectangle only if no
    // scroll area or parent hides a part of the label.
    QCOMPARE(problems->visibleRegion().boundingRect(), problems->rect());
    // Moves the label's rectangle into window coordinates, so that it can be held against the
    // window's own rectangle.
    const QRect inWindow(problems->mapTo(m_window, QPoint()), problems->size());
    QVERIFY2(m_window->rect().contains(inWindow), "the reasons lie outside the window");
    QVERIFY(!dialog->okButton()->visibleRegion().isEmpty());
    // Checks the end of the text, where the count of further lines stands, so the summary is known
    // to be part of the label measured above.
    QVERIFY(problems->text().endsWith(lastProblem));
    // Each refused line is marked where it stands in the editor.
    QCOMPARE(editor->extraSelections().size(), refusedLines);
    dialog->reject();
}

void TestDialogs::progressDialogShowsOnce()
{
    ProgressDialog progress;
    progress.show(m_window, u"Please wait..."_s);
    QWidget *first = progress.dialog();
    QVERIFY(first);
    // A second show() while the dialog is up is ignored: the same widget stays and keeps its first
    // message.
    progress.show(m_window, u"Another message"_s);
    QCOMPARE(progress.dialog(), first);
    QCOMPARE(first->findChild<QLabel *>(u"progressMessage"_s)->text(), u"Please wait..."_s);

    // The user cannot close it.
    QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClick(first, Qt::Key_Escape);
    // Asked right after the two events, without a wait, because the dialog goes away by itself a
    // little later, as the next step expects.
    QVERIFY(progress.isShowing());

    // It closes itself once nothing lies on top of it.
    QTRY_VERIFY(!progress.isShowing());
    progress.close(); // nothing showing: nothing happens
    QVERIFY(!progress.dialog());
}

void TestDialogs::progressDialogWaitsForTheDialogAbove()
{
    ProgressDialog progress;
    progress.show(m_window, u"Please wait..."_s);
    // Opened after the progress dialog, so it lies on top of it.
    auto *prompt = openKeyPrompt();
    progress.close();
    // With the prompt on top, close() does not take the dialog away at once.
    QVERIFY(progress.isShowing());
    // Well past its own close check, the dialog above still holds it.
    QTest::qWait(ProgressDialog::kCloseCheckMs * 3);
    QVERIFY(progress.isShowing());
    // The window lets only the topmost dialog take input.
    QVERIFY(prompt->isEnabled());
    QVERIFY(!progress.dialog()->isEnabled());

    // There is no second close() after this: once the prompt is gone, the progress dialog has to
    // go on its own.
    prompt->reject();
    QTRY_VERIFY(!progress.isShowing());
}

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
