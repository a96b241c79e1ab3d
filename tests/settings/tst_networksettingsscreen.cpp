// The network settings page: its fields, their judgement as they are typed,
// and what Save writes and asks for. The form's validity lives in the real
// controller; its save request is only caught, so nothing is sent.
#include "pagetest.h"

#include "bannerqueue.h"

#include "devicerepository.h"
#include "floatingbutton.h"
#include "networksettingscontroller.h"
#include "networksettingsscreen.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QWheelEvent>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace {

// Drives the network settings page with keys, clicks and the wheel, and checks what reaches the
// screen, the device record and the save request. NetworkForm joins a page to a real controller:
// the page reports each field's validity, the controller answers with a state, and the page shows
// it. Save goes through the checks, any question and the key prompt, then writes the record and
// emits saveRequested, which ends in a spy. Tests therefore read both the record and the spy's
// count. The sample record is valid throughout, so a test breaks only what it is about.
NetworkConfiguration sampleConfiguration()
{
    NetworkConfiguration config;
    config.ipAddress = *Ipv4Address::fromString(u"198.18.4.20");
    config.subnetMask = *Ipv4Address::fromString(u"255.255.0.0");
    config.defaultGateway = *Ipv4Address::fromString(u"198.18.0.1");
    config.preferredDNS = *Ipv4Address::fromString(u"198.18.0.2");
    config.alternativeDNS = *Ipv4Address::fromString(u"198.18.0.3");
    config.dhcp = false;
    config.autoIp = true;
    config.networkEncryption = false;
    config.dnsName = u"gateway-7"_s;
    return config;
}

// A page wired to a controller as the application wires it, except Save.
struct NetworkForm
{
    PageFixture fixture;
    // Stands before the controller, which takes it at construction: members are built in the order
    // of declaration and destroyed in reverse.
    DeviceRepository repository{std::make_shared<UdpClient>()};
    NetworkSettingsController controller{repository};
    DevicePtr device;
    NetworkSettingsScreen *page = nullptr;
    // Held by pointer because a spy needs its page at construction, and the page is made only in
    // the constructor's body.
    std::unique_ptr<QSignalSpy> saves;

    // Pass std::nullopt for a device whose configuration has not been read; leaving the argument
    // out gives the sample.
    explicit NetworkForm(const QString &type = u"Orvu-Tile"_s,
                         std::optional<NetworkConfiguration> config = sampleConfiguration())
        : device(pageDevice(type))
    {
        // Has to be set before the page is made from the device, so that the page finds the values
        // to fill its fields with.
        device->configuration = std::move(config);
        page = new NetworkSettingsScreen(device, fixture.context());
        QObject::connect(&controller, &NetworkSettingsController::stateChanged, page,
                         &NetworkSettingsScreen::showState);
        QObject::connect(page, &NetworkSettingsScreen::opened, &controller,
                         &NetworkSettingsController::open);
        QObject::connect(page, &NetworkSettingsScreen::fieldValidityChanged, &controller,
                         &NetworkSettingsController::fieldValidity);
        saves = std::make_unique<QSignalSpy>(page, &NetworkSettingsScreen::saveRequested);
        fixture.show(page);
        // Comes last: the connections and the spy are in place by now, so nothing the page emits
        // on starting is lost.
        page->start();
    }

    QLineEdit *field(const QString &key) const { return page->field(key); }
    // Asks isHidden() and not isVisible(), so the answer depends on the label itself and not on
    // whether its window is on screen.
    bool errorShown(const QString &key) const { return !page->errorText(key)->isHidden(); }

    // Replaces the text by key events, as a user would, so that filters and judgement run for each
    // character; setText() would not count as an edit. The field passes through the empty text and
    // each partial one, and an empty text argument just clears it. Characters the filter refuses
    // are missing from the result.
    void retype(const QString &key, const QString &text)
    {
        QLineEdit *edit = field(key);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        typeText(edit, text);
    }

    // A disabled button ignores the click, so tests may call this to show that a blocked Save does
    // nothing.
    void save() { QTest::mouseClick(page->saveButton(), Qt::LeftButton); }
};

} // namespace

// Each test builds its own NetworkForm, so no record, state or spy count carries over from one to
// the next.
class TestNetworkSettingsScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fieldsStartFromTheRecordUnjudged();
    void deviceWithoutConfigurationIsNeverSaved();
    void saveWritesTheRecordThenAsks();
    void invalidAddressBlocksSaveUntilCorrected();
    void everyJudgedFieldMustBeValid();
    void dnsNameRules_data();
    void dnsNameRules();
    void dnsNameTakesFifteenCharacters();
    void longDnsNameFromTheDeviceIsSavedWhole();
    void longDnsNameJudgedAlikeReadOrTyped();
    void tabOrderFollowsThePage();
    void saveButtonCoversNoField_data();
    void saveButtonCoversNoField();
    void switchesLeaveAddressesEditable();
    void addressFieldsRefuseLetters_data();
    void addressFieldsRefuseLetters();
    void boxesGreyedByDeviceType_data();
    void boxesGreyedByDeviceType();
    void saveButtonFollowsTheWrite();
    void cancelledKeyPromptChangesNothing();
    void addressThatCannotBeReadRefusesTheWholeSave();
    void addressInUseAsksBeforeSaving();
    void valuesThatCutTheDeviceOffAreRefused_data();
    void valuesThatCutTheDeviceOffAreRefused();
    void gatewayOutsideTheSubnetAsksBeforeSaving();
};

void TestNetworkSettingsScreen::fieldsStartFromTheRecordUnjudged()
{
    NetworkForm form;
    QCOMPARE(form.page->windowTitle(), u"Network settings"_s);
    QCOMPARE(form.field(u"ipAddress"_s)->text(), u"198.18.4.20"_s);
    QCOMPARE(form.field(u"subnetMask"_s)->text(), u"255.255.0.0"_s);
    QCOMPARE(form.field(u"defaultGateway"_s)->text(), u"198.18.0.1"_s);
    QCOMPARE(form.field(u"preferredDNS"_s)->text(), u"198.18.0.2"_s);
    QCOMPARE(form.field(u"alternativeDNS"_s)->text(), u"198.18.0.3"_s);
    QCOMPARE(form.field(u"dnsName"_s)->text(), u"gateway-7"_s);
    QVERIFY(!form.page->dhcpBox()->isChecked());
    QVERIFY(form.page->autoIpBox()->isChecked());
    QVERIFY(!form.page->encryptionBox()->isChecked());
    for (const QString &key : NetworkSettingsScreen::validityKeys())
        QVERIFY2(!form.errorShown(key), qPrintable(key));
    // Opening the page judges nothing: the status is still initial and the validity map is empty,
    // not filled with true.
    QCOMPARE(form.controller.state().status, NetworkSettingsStatus::initial);
    QVERIFY(form.controller.state().validity.isEmpty());

    // Save works at once.
    form.save();
    // Save must accept the initial status too, not just a successful validation, or an unchanged
    // form could not be saved.
    QCOMPARE(form.saves->size(), 1);
}

// The record stays without a configuration throughout; Save must not create one from empty fields.
void TestNetworkSettingsScreen::deviceWithoutConfigurationIsNeverSaved()
{
    NetworkForm form(u"Orvu-Tile"_s, std::nullopt);
    for (const QString &key : NetworkSettingsScreen::validityKeys())
        QVERIFY(form.field(key)->text().isEmpty());
    QVERIFY(!form.page->dhcpBox()->isChecked());
    QVERIFY(!form.page->autoIpBox()->isChecked());
    QVERIFY(!form.page->encryptionBox()->isChecked());
    // Empty fields are not the device's values: saving them would write
    // blanks over its settings, whatever is typed.
    QVERIFY(!form.page->saveButton()->isEnabled());
    // Typing a good name brings a judgement from the controller, and that must not enable the
    // button either.
    QTest::keyClicks(form.field(u"dnsName"_s), u"typed"_s);
    form.save();
    QVERIFY(!form.page->saveButton()->isEnabled());
    QVERIFY(!form.device->configuration);
}

void TestNetworkSettingsScreen::saveWritesTheRecordThenAsks()
{
    NetworkForm form;
    form.retype(u"ipAddress"_s, u"198.18.9.9"_s);
    // Leading zeros are read as decimal, not octal: 018 is 18 and 000 is 0, so the record gets
    // 198.18.0.1.
    form.retype(u"defaultGateway"_s, u"198.018.000.001"_s);
    form.retype(u"dnsName"_s, u"gate_way-2"_s);
    clickCheckBox(form.page->encryptionBox());
    QCOMPARE(form.controller.state().status, NetworkSettingsStatus::validationSuccessful);

    form.save();
    // The key is asked for once, and for this very device, before the save request goes out.
    QCOMPARE(form.fixture.keys.asked, QList<DevicePtr>{form.device});
    QCOMPARE(form.saves->size(), 1);
    // Read from the device and not from the signal: the page writes the record itself, so it is
    // complete by the time saveRequested has been caught.
    const NetworkConfiguration &saved = *form.device->configuration;
    QCOMPARE(saved.ipAddress.toString(), u"198.18.9.9"_s);
    QCOMPARE(saved.defaultGateway.toString(), u"198.18.0.1"_s);
    // Values not touched on the page, here the mask and Auto IP, come through the save unchanged.
    QCOMPARE(saved.subnetMask.toString(), u"255.255.0.0"_s);
    QCOMPARE(saved.dnsName, u"gate_way-2"_s);
    QVERIFY(saved.networkEncryption);
    QVERIFY(saved.autoIp);
}

void TestNetworkSettingsScreen::invalidAddressBlocksSaveUntilCorrected()
{
    NetworkForm form;
    form.retype(u"ipAddress"_s, u"198.18.0.256"_s);
    QVERIFY(form.errorShown(u"ipAddress"_s));
    QCOMPARE(form.page->errorText(u"ipAddress"_s)->text(), u"Please enter valid IPv4 address"_s);
    QCOMPARE(form.controller.state().status, NetworkSettingsStatus::validationFailed);

    form.save();
    // Save stops before the key prompt, so the user is not asked for a key in vain.
    QVERIFY(form.fixture.keys.asked.isEmpty());
    QVERIFY(form.saves->isEmpty());
    QCOMPARE(form.device->configuration->ipAddress.toString(), u"198.18.4.20"_s);

    // Takes the 6 away again: 25 is in range, and this one edit clears the error and frees Save.
    QTest::keyClick(form.field(u"ipAddress"_s), Qt::Key_Backspace);
    QCOMPARE(form.field(u"ipAddress"_s)->text(), u"198.18.0.25"_s);
    QVERIFY(!form.errorShown(u"ipAddress"_s));
    form.save();
    QCOMPARE(form.saves->size(), 1);
    QCOMPARE(form.device->configuration->ipAddress.toString(), u"198.18.0.25"_s);
}

// Two fields are wrong at once, to show that the form keeps a judgement for each field. If only
// the latest counted, correcting the mask would free Save with the DNS address still bad.
void TestNetworkSettingsScreen::everyJudgedFieldMustBeValid()
{
    NetworkForm form;
    // Three octets only; the DNS address below has four places, but the second is empty.
    form.retype(u"subnetMask"_s, u"255.255.0"_s);
    form.retype(u"preferredDNS"_s, u"1..3.4"_s);
    QVERIFY(form.errorShown(u"subnetMask"_s));
    QVERIFY(form.errorShown(u"preferredDNS"_s));

    form.retype(u"subnetMask"_s, u"255.255.0.0"_s);
    QVERIFY(!form.errorShown(u"subnetMask"_s));
    QVERIFY(form.errorShown(u"preferredDNS"_s));
    // The good mask was the last thing reported, yet the status stays failed because of the other
    // field.
    QCOMPARE(form.controller.state().status, NetworkSettingsStatus::validationFailed);
    form.save();
    QVERIFY(form.saves->isEmpty());

    form.retype(u"preferredDNS"_s, u"1.2.3.4"_s);
    QCOMPARE(form.controller.state().status, NetworkSettingsStatus::validationSuccessful);
    form.save();
    QCOMPARE(form.saves->size(), 1);
}

void TestNetworkSettingsScreen::dnsNameRules_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("name");
    // Also decides whether an error and a save are expected: empty means no error and one save.
    QTest::addColumn<QString>("said"); // under the field; empty for a good name

    QTest::newRow("letters, digits, hyphen, underscore") << u"en"_s << u"Gate_way-01"_s << QString();
    // The longest name allowed; one more is covered by a test of its own.
    QTest::newRow("fifteen") << u"en"_s << u"abcdefghijklmno"_s << QString();
    // Devices report an empty name: no name is no fault.
    QTest::newRow("empty: no name") << u"en"_s << QString() << QString();
    QTest::newRow("dot") << u"en"_s << u"gate.way"_s
                         << u"Not allowed here: \u201C.\u201D. Use only letters a\u2013z, digits, - "
                            "and _"_s;
    QTest::newRow("space") << u"en"_s << u"gate way"_s
                           << u"Not allowed here: a space. Use only letters a\u2013z, digits, - and _"_s;
    QTest::newRow("umlaut") << u"en"_s << u"k\u00fcche"_s
                            << u"Not allowed here: \u201C\u00fc\u201D. Use only letters a\u2013z, "
                               "digits, - and _"_s;
    QTest::newRow("German: dot") << u"de"_s << u"gate.way"_s
                                 << u"Hier nicht erlaubt: \u201E.\u201C. Nur Buchstaben a\u2013z, "
                                    "Ziffern, - und _ verwenden"_s;
    QTest::newRow("German: space") << u"de"_s << u"gate way"_s
                                   << u"Hier nicht erlaubt: ein Leerzeichen. Nur Buchstaben "
                                      "a\u2013z, Ziffern, - und _ verwenden"_s;
}

// Runs each name through the page in the row's language and checks the message and its effect on
// Save together.
void TestNetworkSettingsScreen::dnsNameRules()
{
    QFETCH(QString, language);
    QFETCH(QString, name);
    QFETCH(QString, said);
    NetworkForm form;
    form.fixture.catalogue.load(language);
    // Sent by hand once the new catalogue is loaded, so that the page takes up the language before
    // anything is typed.
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(form.page, &change);
    // For the row with the empty name this only deletes gateway-7.
    form.retype(u"dnsName"_s, name);
    // Checked in both directions: a good name must not show an error either.
    QCOMPARE(form.errorShown(u"dnsName"_s), !said.isEmpty());
    if (!said.isEmpty())
        QCOMPARE(form.page->errorText(u"dnsName"_s)->text(), said);
    // A bad name keeps Save from sending it; a good one goes.
    form.save();
    QCOMPARE(form.saves->size(), said.isEmpty() ? 1 : 0);
}

void TestNetworkSettingsScreen::dnsNameTakesFifteenCharacters()
{
    NetworkForm form;
    form.retype(u"dnsName"_s, u"abcdefghijklmno"_s);
    QCOMPARE(form.page->dnsNameCounter()->text(), u"15/15"_s);
    QVERIFY(!form.errorShown(u"dnsName"_s));
    // The sixteenth is refused, and the field says why.
    QTest::keyClicks(form.field(u"dnsName"_s), u"p"_s);
    // The text is unchanged, yet the message counts what was attempted: 15 and the p make 16.
    QCOMPARE(form.field(u"dnsName"_s)->text(), u"abcdefghijklmno"_s);
    QVERIFY(form.errorShown(u"dnsName"_s));
    QCOMPARE(form.page->errorText(u"dnsName"_s)->text(), u"Too long: 16 of 15 characters"_s);
    // A paste that does not fit is refused whole, not cut.
    form.field(u"dnsName"_s)->selectAll();
    // All 15 characters are selected, so the paste would replace them. That is why the message
    // below says 20 and not 35.
    QApplication::clipboard()->setText(u"warehouse-gateway-01"_s);
    QTest::keyClick(form.field(u"dnsName"_s), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(form.field(u"dnsName"_s)->text(), u"abcdefghijklmno"_s);
    QCOMPARE(form.page->errorText(u"dnsName"_s)->text(), u"Too long: 20 of 15 characters"_s);
    // The next edit taken clears it.
    QTest::keyClick(form.field(u"dnsName"_s), Qt::Key_End);
    // End has dropped the selection, so Backspace removes one character and leaves 14; with all
    // selected it would empty the field.
    QTest::keyClick(form.field(u"dnsName"_s), Qt::Key_Backspace);
    QVERIFY(!form.errorShown(u"dnsName"_s));
}

// The length limit is for names the user changes. A name of 20 characters read from the device
// must neither be cut to 15 when shown nor keep other changes from being saved.
void TestNetworkSettingsScreen::longDnsNameFromTheDeviceIsSavedWhole()
{
    NetworkConfiguration config = sampleConfiguration();
    config.dnsName = u"warehouse-gateway-01"_s;
    NetworkForm form(u"Orvu-Tile"_s, config);
    QLineEdit *name = form.field(u"dnsName"_s);
    QCOMPARE(name->text(), u"warehouse-gateway-01"_s);

    // Only the address changes, by keyboard; Save is pressed with Enter.
    form.retype(u"ipAddress"_s, u"198.18.4.21"_s);
    // Return goes to the widget with the focus, so the button needs it first.
    form.page->saveButton()->setFocus();
    QTest::keyClick(form.page->saveButton(), Qt::Key_Return);
    QCOMPARE(form.saves->size(), 1);
    QCOMPARE(form.device->configuration->ipAddress.toString(), u"198.18.4.21"_s);
    // Sent back as it was read, since nobody edited it.
    QCOMPARE(form.device->configuration->dnsName, u"warehouse-gateway-01"_s);
}

// Follows one name from 20 characters as read down to 15, with the message, the counter and Save
// checked on the way. Until it is back within the limit, the field takes edits up to the length it
// started with, 20 here, not up to 15.
void TestNetworkSettingsScreen::longDnsNameJudgedAlikeReadOrTyped()
{
    NetworkConfiguration config = sampleConfiguration();
    config.dnsName = u"warehouse-gateway-01"_s;
    NetworkForm form(u"Orvu-Tile"_s, config);
    QLineEdit *name = form.field(u"dnsName"_s);
    QLabel *said = form.page->errorText(u"dnsName"_s);

    // As read: too long, and it says so; it may still go back unchanged.
    QVERIFY(form.errorShown(u"dnsName"_s));
    QCOMPARE(said->text(), u"Too long: 20 of 15 characters"_s);
    QCOMPARE(form.page->dnsNameCounter()->text(), u"20/15"_s);

    // One character less: the same judgement, with the new count.
    name->setFocus();
    // Moves the cursor to the end without selecting, so that Backspace takes a single character.
    name->end(false);
    QTest::keyClick(name, Qt::Key_Backspace);
    QCOMPARE(name->text(), u"warehouse-gateway-0"_s);
    QCOMPARE(said->text(), u"Too long: 19 of 15 characters"_s);
    // Typing does not stop working: up to the length the device's name
    // had, characters are taken; past it they are refused, saying why.
    QTest::keyClick(name, Qt::Key_Backspace);
    // The second Backspace left 18 characters; x and y bring it back to 20, the length the
    // device's name had.
    QTest::keyClicks(name, u"xy"_s);
    QCOMPARE(name->text(), u"warehouse-gateway-xy"_s);
    QCOMPARE(said->text(), u"Too long: 20 of 15 characters"_s);
    // Would make 21. It is refused, but the message counts it, as it does for a name within the
    // limit.
    QTest::keyClicks(name, u"z"_s);
    QCOMPARE(name->text(), u"warehouse-gateway-xy"_s);
    QCOMPARE(said->text(), u"Too long: 21 of 15 characters"_s);
    // A changed name that is still too long is not sent.
    form.save();
    // As long as the device's own name, but different: only the unchanged name may go out too
    // long.
    QCOMPARE(form.saves->size(), 0);

    // Down to fifteen it is a good name.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(name, Qt::Key_Backspace);
    // Five characters off 20 leave exactly the 15 allowed.
    QCOMPARE(name->text(), u"warehouse-gatew"_s);
    QVERIFY(!form.errorShown(u"dnsName"_s));
    form.save();
    QCOMPARE(form.saves->size(), 1);
}

void TestNetworkSettingsScreen::saveButtonCoversNoField_data()
{
    QTest::addColumn<bool>("banner");
    QTest::addColumn<bool>("scrolledToTheEnd");
    QTest::newRow("as opened") << false << false;
    QTest::newRow("a banner over the page") << true << false;
    QTest::newRow("a banner, scrolled to the end") << true << true;
}

// Compares rectangles: what can be seen of each field, label and check box must not meet the Save
// button floating over the page.
void TestNetworkSettingsScreen::saveButtonCoversNoField()
{
    QFETCH(bool, banner);
    QFETCH(bool, scrolledToTheEnd);

    NetworkForm form;
    // Short enough that the page scrolls, as on a small screen.
    form.fixture.window.resize(800, 560);
    if (banner) {
        BannerQueue *banners = form.fixture.window.banners();
        banners->enqueue({BannerIcon::warning, u"Orvu-Tile SN-0001: Network settings could not "
                                                u"be updated."_s, u"DISMISS"_s, false, {}});
        // Waits until the banner has stopped moving, or the positions below would be taken
        // halfway.
        QTRY_VERIFY(!banners->isAnimating());
    }
    if (scrolledToTheEnd) {
        // With the wheel, as far as the page goes.
        QWidget *viewport = form.page->findChild<QScrollArea *>()->viewport();
        // Each turn is one notch downwards, 120 units. Twenty are more than a guess at the exact
        // way, and turns past the end change nothing.
        for (int turn = 0; turn < 20; ++turn) {
            const QPointF at = viewport->rect().center();
            QWheelEvent wheel(at, viewport->mapToGlobal(at), {}, QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(viewport, &wheel);
        }
    }
    // Lets pending layout and scroll events run before anything is measured.
    QCoreApplication::processEvents();

    // Given in the coordinates of the button's parent, while the widgets below are mapped to the
    // page; the comparison holds as long as the button is a direct child of the page.
    const QRect save = form.page->saveButton()->geometry();
    QStringList covered;
    const auto shown = form.page->findChildren<QWidget *>();
    for (QWidget *w : shown) {
        // Containers are left out: the scroll area lies under the button by design and would be
        // reported each time.
        if (!w->isVisible() || w == form.page->saveButton() || !(qobject_cast<QLineEdit *>(w)
              || qobject_cast<QLabel *>(w) || qobject_cast<QCheckBox *>(w)))
            continue;
        // Only the part not clipped away, in the widget's own coordinates. A field scrolled out of
        // the viewport has none and cannot be covered.
        const QRect visible = w->visibleRegion().boundingRect();
        if (visible.isEmpty())
            continue;
        const QRect onPage(w->mapTo(form.page, visible.topLeft()), visible.size());
        // Collected and not failed at once, so that the message names all covered widgets with
        // their class.
        if (onPage.intersects(save))
            covered << w->objectName() + u' ' + QString::fromLatin1(w->metaObject()->className());
    }
    QVERIFY2(covered.isEmpty(), qPrintable(covered.join(u", ")));
    // The counter is what the button used to cover.
    QVERIFY(!form.page->dnsNameCounter()->visibleRegion().isEmpty() || !scrolledToTheEnd);
}

// Walks the focus chain from the first field and compares the object names with the order on the
// page.
void TestNetworkSettingsScreen::tabOrderFollowsThePage()
{
    NetworkForm form;
    QStringList order;
    QWidget *first = form.field(u"ipAddress"_s);
    first->setFocus();
    QWidget *w = first;
    // The chain is a ring, so the walk ends when it is back at the first field; the limit of 30
    // ends it if it does not get there.
    do {
        order << w->objectName();
        w = w->nextInFocusChain();
        // Passes over what Tab would pass over too: widgets without tab focus, hidden ones and
        // disabled ones.
        while (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisible() || !w->isEnabled())
            w = w->nextInFocusChain();
    } while (w != first && order.size() < 30);
    // Is -1 when the button is not in the chain; 0 is taken by the first field, so a proper place
    // is above 0.
    const int save = order.indexOf(u"saveButton"_s);
    QVERIFY2(save > 0, qPrintable(order.join(u", ")));
    // Compared only up to Save; what follows it in the chain is left open.
    QCOMPARE(order.mid(0, save + 1),
             (QStringList{u"ipAddress"_s, u"subnetMask"_s, u"defaultGateway"_s,
                          u"preferredDNS"_s, u"alternativeDNS"_s, u"dhcpBox"_s, u"autoIpBox"_s,
                          u"encryptionBox"_s, u"dnsName"_s, u"saveButton"_s}));
}

void TestNetworkSettingsScreen::addressFieldsRefuseLetters_data()
{
    QTest::addColumn<QString>("key");
    // Relies on the five address fields coming first in validityKeys(). A key added before them
    // would move one of them out of this test.
    for (const QString &key : NetworkSettingsScreen::validityKeys().mid(0, 5))
        QTest::newRow(qPrintable(key)) << key;
}

void TestNetworkSettingsScreen::addressFieldsRefuseLetters()
{
    QFETCH(QString, key);
    NetworkForm form;
    QLineEdit *field = form.field(key);
    // The x and the y are dropped one by one as they are typed, which leaves 198.18.0.1.
    form.retype(key, u"198.1x8.0.1y"_s);
    QCOMPARE(field->text(), u"198.18.0.1"_s);
    // A paste with anything else in it is refused whole.
    field->selectAll();
    QApplication::clipboard()->setText(u"fe80::1"_s);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    // The whole text was selected for the paste, and a refused paste must not delete it.
    QCOMPARE(field->text(), u"198.18.0.1"_s);
    field->selectAll();
    QApplication::clipboard()->setText(u"198.18.0.77"_s);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(field->text(), u"198.18.0.77"_s);
    QVERIFY(!form.errorShown(key));
}

// Turning DHCP on must not lock the addresses: they stay editable and are saved along with it.
void TestNetworkSettingsScreen::switchesLeaveAddressesEditable()
{
    NetworkForm form;
    clickCheckBox(form.page->dhcpBox());
    QVERIFY(form.page->dhcpBox()->isChecked());
    for (const QString &key : NetworkSettingsScreen::validityKeys())
        QVERIFY(form.field(key)->isEnabled() && !form.field(key)->isReadOnly());
    // Toggling sends nothing to the controller.
    QCOMPARE(form.controller.state().status, NetworkSettingsStatus::initial);

    form.retype(u"alternativeDNS"_s, u"198.18.0.99"_s);
    form.save();
    QCOMPARE(form.saves->size(), 1);
    // The box reaches the record through Save, together with the address typed after it.
    QVERIFY(form.device->configuration->dhcp);
    QCOMPARE(form.device->configuration->alternativeDNS.toString(), u"198.18.0.99"_s);
}

void TestNetworkSettingsScreen::boxesGreyedByDeviceType_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("autoIpEnabled");
    QTest::addColumn<bool>("encryptionEnabled");
    QTest::newRow("Quilt") << u"Quilt-Panel"_s << false << false;
    QTest::newRow("Hub2") << u"Orvu-Hub2 Pro"_s << false << true;
    QTest::newRow("Bridge") << u"Orvu-Bridge"_s << true << false;
    QTest::newRow("other") << u"Orvu-Tile"_s << true << true;
}

// Greying is decided by the device type alone here: the rows share the same sample record.
void TestNetworkSettingsScreen::boxesGreyedByDeviceType()
{
    QFETCH(QString, type);
    QFETCH(bool, autoIpEnabled);
    QFETCH(bool, encryptionEnabled);
    NetworkForm form(type);
    QVERIFY(form.page->dhcpBox()->isEnabled());
    QCOMPARE(form.page->autoIpBox()->isEnabled(), autoIpEnabled);
    QCOMPARE(form.page->encryptionBox()->isEnabled(), encryptionEnabled);
    // A greyed box keeps the device's value and cannot be toggled.
    const bool before = form.page->autoIpBox()->isChecked();
    clickCheckBox(form.page->autoIpBox());
    // An enabled box must flip and a greyed one must not, so one comparison covers both kinds of
    // row.
    QCOMPARE(form.page->autoIpBox()->isChecked(), autoIpEnabled ? !before : before);
}

// Feeds states straight into the page, without the controller, to see the button during a write
// and after it.
void TestNetworkSettingsScreen::saveButtonFollowsTheWrite()
{
    NetworkForm form;
    FloatingButton *save = form.page->saveButton();
    QVERIFY(save->isEnabled() && !save->isBusy());
    QCOMPARE(save->toolTip(), u"Save"_s);

    // The three parts are the validity map, the device and the status; an empty map means that no
    // field is judged.
    form.page->showState({{}, form.device, NetworkSettingsStatus::updatePending});
    QVERIFY(save->isBusy());
    QVERIFY(!save->isEnabled());
    form.save();
    // A second Save during a write does not even get to the key prompt.
    QVERIFY(form.fixture.keys.asked.isEmpty());

    // After a failure the button has to come back, or the user could not try again.
    form.page->showState({{}, form.device, NetworkSettingsStatus::updateFailed});
    QVERIFY(!save->isBusy());
    QVERIFY(save->isEnabled());
}

// The key prompt comes before the write to the record. If the record were written first, a
// cancelled prompt would leave it with values the device was not sent.
void TestNetworkSettingsScreen::cancelledKeyPromptChangesNothing()
{
    NetworkForm form;
    form.fixture.keys.answer = false;
    // A copy, not a reference, so that a change made by Save would show in the comparison.
    const NetworkConfiguration before = *form.device->configuration;
    form.retype(u"ipAddress"_s, u"198.18.1.1"_s);
    clickCheckBox(form.page->dhcpBox());
    // Taken after the typing, which does change the state; only what Save does is to be compared.
    const NetworkSettingsState stateBefore = form.controller.state();

    form.save();
    QCOMPARE(form.fixture.keys.asked.size(), 1);
    QVERIFY(form.saves->isEmpty());
    QCOMPARE(*form.device->configuration, before);
    QCOMPARE(form.controller.state(), stateBefore);
}

void TestNetworkSettingsScreen::addressInUseAsksBeforeSaving()
{
    NetworkForm form;
    form.fixture.addressesInUse.insert(Ipv4Address::fromOctets(198, 18, 9, 9).value,
                                       {u"TILE-000202"_s, u"SENSOR-LAB-000404"_s});
    const Ipv4Address before = form.device->configuration->ipAddress;
    form.retype(u"ipAddress"_s, u"198.018.9.9"_s);

    // CANCEL: nothing is written and nothing sent.
    form.save();
    // The click on Save returns with the question still open; the answer comes from a later click,
    // and until then nothing is written.
    QList<OverlayDialog *> dialogs = form.fixture.openDialogs();
    QCOMPARE(dialogs.size(), 1);
    OverlayDialog *question = dialogs.first();
    QCOMPARE(question->objectName(), u"addressInUseDialog"_s);
    // It names the address as the device will have it, and who has it.
    QCOMPARE(question->title().remove(QChar(0x2060)),
             u"198.18.9.9 is already used by TILE-000202, SENSOR-LAB-000404. Save anyway?"_s);
    QCOMPARE(question->findChild<QPushButton *>(u"okButton"_s)->text(), u"SAVE ANYWAY"_s);
    // However narrow the card, a serial number stays on one line.
    auto *title = question->findChild<QLabel *>(u"dialogTitle"_s);
    for (const QString &serial : {u"TILE-000202"_s, u"SENSOR-LAB-000404"_s})
        QVERIFY2(!breaksInside(title->text(), title->font(), keptWhole(serial)), qPrintable(serial));
    QTest::mouseClick(question->findChild<QPushButton *>(u"cancelButton"_s), Qt::LeftButton);
    // Closing takes some turns of the event loop, so this waits. The checks after it then see the
    // final result of CANCEL.
    QTRY_VERIFY(form.fixture.openDialogs().isEmpty());
    QCOMPARE(form.saves->size(), 0);
    QCOMPARE(form.device->configuration->ipAddress, before);

    // OK: saved as asked.
    form.save();
    // Asked again, as the field still holds the address: CANCEL is not remembered as an answer.
    dialogs = form.fixture.openDialogs();
    QCOMPARE(dialogs.size(), 1);
    QTest::mouseClick(dialogs.first()->findChild<QPushButton *>(u"okButton"_s), Qt::LeftButton);
    QTRY_COMPARE(form.saves->size(), 1);
    QCOMPARE(form.device->configuration->ipAddress.toString(), u"198.18.9.9"_s);

    // A free address, or the device's own, saves without asking.
    form.retype(u"ipAddress"_s, u"198.18.9.10"_s);
    form.save();
    // The second save in all. The count is there at once, with no question in between.
    QCOMPARE(form.saves->size(), 2);
    QVERIFY(form.fixture.openDialogs().isEmpty());
}

void TestNetworkSettingsScreen::addressThatCannotBeReadRefusesTheWholeSave()
{
    // A field typed wrong after a write had started: the write's outcome
    // replaces the failed status, so Save gets past it.
    NetworkForm form;
    // 300 is above 255, so this field is bad; the address in the next line is good and would be
    // written if Save took fields one by one.
    form.retype(u"defaultGateway"_s, u"198.18.0.300"_s);
    form.retype(u"ipAddress"_s, u"198.18.7.7"_s);
    // Puts the page in the state after a finished write, with the validity map as it is, so Save
    // is no longer stopped by the status and has to read the fields itself.
    form.page->showState({form.controller.state().validity, form.device,
                          NetworkSettingsStatus::updateSuccessful});
    const NetworkConfiguration before = *form.device->configuration;

    form.save();
    QVERIFY(form.saves->isEmpty());
    QCOMPARE(*form.device->configuration, before);
    // The default is true, so a missing entry fails the check: the field must have been reported
    // as invalid.
    QCOMPARE(form.controller.state().validity.value(u"defaultGateway"_s, true), false);
    QVERIFY(form.errorShown(u"defaultGateway"_s));
}

// Values that are well formed but unusable. The field typed in and the field that shows the reason
// are separate columns, since a value can make another field's value wrong.
void TestNetworkSettingsScreen::valuesThatCutTheDeviceOffAreRefused_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shownUnder");
    QTest::addColumn<QString>("reason");

    QTest::newRow("mask with holes") << u"subnetMask"_s << u"255.0.255.0"_s << u"subnetMask"_s
                                     << u"A subnet mask is a run of ones followed by zeros, such as 255.255.255.0"_s;
    QTest::newRow("no address without DHCP") << u"ipAddress"_s << u"0.0.0.0"_s << u"ipAddress"_s
                                             << u"Without DHCP or Auto IP the device needs an address other than 0.0.0.0"_s;
    QTest::newRow("multicast address") << u"ipAddress"_s << u"224.0.0.5"_s << u"ipAddress"_s
                                       << u"A multicast address cannot be a device's address"_s;
    QTest::newRow("subnet's broadcast address") << u"ipAddress"_s << u"198.18.255.255"_s << u"ipAddress"_s
                                                << u"This is the broadcast address of the subnet 198.18.0.0/16"_s;
    // The mask leaves two host bits, and the last octet 20 is 10100 in binary, with both at zero.
    // So the sample's own address becomes the subnet's, and the reason stands under the address
    // although the mask was typed.
    QTest::newRow("a mask that makes the address the subnet's own")
        << u"subnetMask"_s << u"255.255.255.252"_s << u"ipAddress"_s
        << u"This is the address of the subnet 198.18.4.20/30 itself"_s;
    QTest::newRow("DNS name starting with a hyphen") << u"dnsName"_s << u"-gateway"_s << u"dnsName"_s
                                                     << u"A DNS name cannot start or end with a hyphen"_s;
}

void TestNetworkSettingsScreen::valuesThatCutTheDeviceOffAreRefused()
{
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(QString, shownUnder);
    QFETCH(QString, reason);
    NetworkForm form;
    // The sample has Auto IP on, which gives a device an address of its
    // own; off here, so 0.0.0.0 leaves it without one.
    clickCheckBox(form.page->autoIpBox());
    // The box has been clicked, but the record still has Auto IP on, as boxes are written only by
    // Save.
    const NetworkConfiguration before = *form.device->configuration;
    form.retype(key, text);
    // No error while typing: the form of the value is fine, and only Save looks at what it means
    // together with the others.
    QVERIFY(!form.errorShown(shownUnder));

    form.save();
    QVERIFY(form.saves->isEmpty());
    QCOMPARE(*form.device->configuration, before);
    // Refused outright: there is no question with a way to save anyway, unlike for an address in
    // use or a gateway outside the subnet.
    QVERIFY(form.fixture.openDialogs().isEmpty());
    QVERIFY(form.errorShown(shownUnder));
    QCOMPARE(form.page->errorText(shownUnder)->text(), reason);

    // Editing the field takes the refusal away; the form's own judgement
    // of what is typed is back: a name's characters and length are fine,
    // an address with a letter in it is not.
    QTest::keyClick(form.field(shownUnder), Qt::Key_End);
    // A digit, since address fields and the name field both take one.
    QTest::keyClicks(form.field(shownUnder), u"9"_s);
    if (shownUnder == u"dnsName"_s)
        QVERIFY(!form.errorShown(shownUnder));
    else
        QCOMPARE(form.page->errorText(shownUnder)->text(), u"Please enter valid IPv4 address"_s);
}

// A gateway outside the subnet is unusual but possible, so the page asks and leaves the decision
// to the user.
void TestNetworkSettingsScreen::gatewayOutsideTheSubnetAsksBeforeSaving()
{
    NetworkForm form;
    form.retype(u"defaultGateway"_s, u"10.0.0.1"_s);
    form.save();
    QList<OverlayDialog *> dialogs = form.fixture.openDialogs();
    QCOMPARE(dialogs.size(), 1);
    QCOMPARE(dialogs.first()->objectName(), u"saveAnywayDialog"_s);
    QCOMPARE(dialogs.first()->title(),
             u"The gateway lies outside the device's subnet 198.18.0.0/16. Save anyway?"_s);
    QTest::mouseClick(dialogs.first()->findChild<QPushButton *>(u"cancelButton"_s), Qt::LeftButton);
    QTRY_VERIFY(form.fixture.openDialogs().isEmpty());
    QVERIFY(form.saves->isEmpty());
    // CANCEL leaves the record alone, while the field keeps what was typed; that is why the next
    // Save asks the same again.
    QCOMPARE(form.device->configuration->defaultGateway.toString(), u"198.18.0.1"_s);

    form.save();
    dialogs = form.fixture.openDialogs();
    QCOMPARE(dialogs.size(), 1);
    QTest::mouseClick(dialogs.first()->findChild<QPushButton *>(u"okButton"_s), Qt::LeftButton);
    // The save follows the click on OK through the event loop, so the test waits for it before it
    // reads the record.
    QTRY_COMPARE(form.saves->size(), 1);
    QCOMPARE(form.device->configuration->defaultGateway.toString(), u"10.0.0.1"_s);
}

// Creates a QApplication, which the page, its dialogs and the clipboard need.
QTEST_MAIN(TestNetworkSettingsScreen)
#include "tst_networksettingsscreen.moc"
