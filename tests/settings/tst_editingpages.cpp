// What every editing page does alike: Ctrl+S saves it, and leaving it by
// Escape or the back button goes at once with nothing edited, but asks
// first with an edit, which only "Discard" throws away.
#include "pagetest.h"

#include "changekeyscreen.h"
#include "floatingbutton.h"
#include "networksettingscontroller.h"
#include "networksettingsscreen.h"
#include "specificsettingsscreen.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

enum class Page
{
    network,
    specific,
    key
};

// The page, and the edit a user makes on it, by keyboard or mouse.
struct Shown
{
    DevicePage *page = nullptr;
    std::function<void()> edit;
    std::function<QVariant()> value; // what the edit changed, to see it kept
};

Shown showPage(PageFixture &fixture, Page kind)
{
    const DevicePtr device = pageDevice(u"Orvu-Tile"_s);
    device->configuration = NetworkConfiguration{};
    device->configuration->dnsName = u"gateway-7"_s;
    DeviceConfigurationParameter enabled;
    enabled.id = 1;
    enabled.name = u"Enabled"_s;
    enabled.dataType = DataType::Bool;
    enabled.data = false;
    device->parameters.insert(enabled);

    Shown shown;
    switch (kind) {
    case Page::network: {
        auto *page = fixture.show(new NetworkSettingsScreen(device, fixture.context()));
        QLineEdit *name = page->field(u"dnsName"_s);
        shown = {page, [name] { QTest::keyClicks(name, u"x"_s); },
                 [name] { return QVariant(name->text()); }};
        break;
    }
    case Page::specific: {
        auto *page = fixture.show(new SpecificSettingsScreen(device, fixture.context()));
        QWidget *box = page->editor(1);
        shown = {page, [box] { clickCheckBox(box); },
                 [box] { return QVariant(qobject_cast<QCheckBox *>(box)->isChecked()); }};
        break;
    }
    case Page::key: {
        auto *page = fixture.show(new ChangeKeyScreen(device, fixture.context()));
        QLineEdit *field = page->newKeyField();
        QLineEdit *repeated = page->repeatedKeyField();
        shown = {page,
                 [field, repeated] {
                     QTest::keyClicks(field, u"Hall-3"_s);
                     QTest::keyClicks(repeated, u"Hall-3"_s);
                 },
                 [field] { return QVariant(field->text()); }};
        break;
    }
    }
    return shown;
}

} // namespace

Q_DECLARE_METATYPE(Page)

class TestEditingPages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void uneditedPageGoesAtOnce_data();
    void uneditedPageGoesAtOnce();
    void editedPageAsksFirst_data();
    void editedPageAsksFirst();
    void whatSaveSentIsNoLongerAnEdit();
    void controlSSaves_data();
    void controlSSaves();

private:
    void pages();
};

void TestEditingPages::pages()
{
    QTest::addColumn<Page>("kind");
    QTest::addColumn<QString>("language");
    QTest::newRow("network settings") << Page::network << u"en"_s;
    QTest::newRow("device specific settings") << Page::specific << u"en"_s;
    QTest::newRow("security key") << Page::key << u"en"_s;
    QTest::newRow("network settings, German") << Page::network << u"de"_s;
}

void TestEditingPages::uneditedPageGoesAtOnce_data()
{
    pages();
}

void TestEditingPages::uneditedPageGoesAtOnce()
{
    QFETCH(Page, kind);
    PageFixture fixture;
    const Shown shown = showPage(fixture, kind);
    QVERIFY(!shown.page->hasUnsavedEdits());
    QTest::keyClick(fixture.window.focusWidget(), Qt::Key_Escape);
    QCOMPARE(fixture.window.pageCount(), 1);
    QVERIFY(fixture.openDialogs().isEmpty());
}

void TestEditingPages::editedPageAsksFirst_data()
{
    pages();
}

void TestEditingPages::editedPageAsksFirst()
{
    QFETCH(Page, kind);
    QFETCH(QString, language);
    PageFixture fixture;
    fixture.catalogue.load(language);
    const Shown shown = showPage(fixture, kind);
    shown.edit();
    const QVariant edited = shown.value();
    QVERIFY(shown.page->hasUnsavedEdits());

    // Escape asks; Escape again answers "stay", and the edit is still there.
    QTest::keyClick(fixture.window.focusWidget(), Qt::Key_Escape);
    OverlayDialog *question = shown.page->discardQuestion();
    QVERIFY(question);
    QCOMPARE(question->title(), language == u"de" ? u"Ihre Änderungen verwerfen?"_s
                                                  : u"Discard your changes?"_s);
    QCOMPARE(fixture.window.pageCount(), 2);
    QTest::keyClick(question, Qt::Key_Escape);
    QTRY_VERIFY(!shown.page->discardQuestion());
    QCOMPARE(fixture.window.pageCount(), 2);
    QCOMPARE(shown.value(), edited);

    // Enter on the question stays too: a slip loses nothing.
    QTest::keyClick(fixture.window.focusWidget(), Qt::Key_Escape);
    QVERIFY(shown.page->discardQuestion());
    QTest::keyClick(shown.page->discardQuestion(), Qt::Key_Return);
    QTRY_VERIFY(!shown.page->discardQuestion());
    QCOMPARE(fixture.window.pageCount(), 2);

    // The back button asks as well; "Discard" leaves.
    auto *back = fixture.window.findChild<QToolButton *>(u"backButton"_s);
    QTest::mouseClick(back, Qt::LeftButton);
    question = shown.page->discardQuestion();
    QVERIFY(question);
    QPushButton *discard = dialogButton(question, "discardButton");
    QCOMPARE(discard->text(), language == u"de" ? u"VERWERFEN"_s : u"DISCARD"_s);
    QTest::mouseClick(discard, Qt::LeftButton);
    QCOMPARE(fixture.window.pageCount(), 1);
}

void TestEditingPages::whatSaveSentIsNoLongerAnEdit()
{
    PageFixture fixture;
    const Shown shown = showPage(fixture, Page::network);
    auto *page = static_cast<NetworkSettingsScreen *>(shown.page);
    shown.edit();
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    // The controller takes the write; the page follows its state.
    page->showState({{}, page->device(), NetworkSettingsStatus::updatePending});
    QVERIFY(!page->hasUnsavedEdits());
    QTest::keyClick(fixture.window.focusWidget(), Qt::Key_Escape);
    QCOMPARE(fixture.window.pageCount(), 1);
}

void TestEditingPages::controlSSaves_data()
{
    pages();
}

void TestEditingPages::controlSSaves()
{
    QFETCH(Page, kind);
    PageFixture fixture;
    const Shown shown = showPage(fixture, kind);
    shown.edit();
    QVERIFY(fixture.keys.asked.isEmpty());
    // From the field being edited, as the user presses it.
    QTest::keyClick(fixture.window.focusWidget(), Qt::Key_S, Qt::ControlModifier);
    // Save's way: through the key gate, for the page's device.
    QCOMPARE(fixture.keys.asked, QList<DevicePtr>{shown.page->device()});

    // Not while a dialog lies over the page.
    QTest::keyClick(fixture.window.focusWidget(), Qt::Key_Escape);
    QVERIFY(shown.page->discardQuestion());
    QTest::keyClick(shown.page->discardQuestion(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(fixture.keys.asked.size(), 1);
}

QTEST_MAIN(TestEditingPages)
#include "tst_editingpages.moc"
