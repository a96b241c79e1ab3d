// The window at 200 % (QT_SCALE_FACTOR=2): the about box's logo keeps its
// size in units, and no label, button or field of the dialogs and pages is
// squeezed below what its text needs, in the longer German texts too.
#include "pagetest.h"

#include "aboutbox.h"
#include "aeskeycheckcontroller.h"
#include "changekeyscreen.h"
#include "deviceinfodialog.h"
#include "devicesettingsscreen.h"
#include "keystore.h"
#include "licenseregistry.h"
#include "networksettingsscreen.h"
#include "securitykeydialog.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

constexpr qreal kScale = 2.0;

// Every shown label, button and field under `root` that has less room than
// its text asks for, with what it has and what it needs.
QStringList clipped(QWidget *root)
{
    QStringList found;
    const auto widgets = root->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        if (!w->isVisible())
            continue;
        auto *label = qobject_cast<QLabel *>(w);
        if (!label && !qobject_cast<QAbstractButton *>(w) && !qobject_cast<QLineEdit *>(w))
            continue;
        QSize need = w->minimumSizeHint();
        if (label && label->wordWrap())
            need.setHeight(label->heightForWidth(w->width()));
        if (w->width() < need.width() || w->height() < need.height()) {
            QString name = w->objectName();
            if (label)
                name += u" \""_s + label->text() + u'"';
            else if (auto *button = qobject_cast<QAbstractButton *>(w))
                name += u" \""_s + button->text() + u'"';
            found << u"%1 (%2) %3x%4 < %5x%6"_s.arg(name, QString::fromLatin1(w->metaObject()->className()))
                         .arg(w->width()).arg(w->height()).arg(need.width()).arg(need.height());
        }
    }
    return found;
}

} // namespace

class TestScaledWindow : public QObject
{
    Q_OBJECT

public:
    static void initMain() { qputenv("QT_SCALE_FACTOR", "2"); }

private Q_SLOTS:
    void windowIsScaled();
    void aboutLogoKeepsItsSize();
    void nothingClipped_data();
    void nothingClipped();
};

void TestScaledWindow::windowIsScaled()
{
    PageFixture fixture;
    QCOMPARE(fixture.window.devicePixelRatioF(), kScale);
}

void TestScaledWindow::aboutLogoKeepsItsSize()
{
    PageFixture fixture;
    const LicenseRegistry licenses = LicenseRegistry::shipped();
    auto *about = new AboutBox(licenses, &fixture.window);
    about->open();
    auto *logo = about->findChild<QLabel *>(u"logo"_s);
    QVERIFY(logo);
    const QPixmap pixmap = logo->pixmap();
    // Sharp: drawn from twice the pixels, and marked so, so that it takes
    // its size in units on the screen and not twice that.
    QCOMPARE(pixmap.devicePixelRatio(), kScale);
    QCOMPARE(qRound(pixmap.deviceIndependentSize().height()), 56);
    QCOMPARE(logo->sizeHint().height(), 56);
    about->reject();
}

void TestScaledWindow::nothingClipped_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("shown");
    for (const char *language : {"en", "de"}) {
        for (const char *shown : {"about box", "key prompt", "device info", "device settings",
                                  "network settings", "security key"})
            QTest::addRow("%s, %s", shown, language) << QString::fromLatin1(language)
                                                     << QString::fromLatin1(shown);
    }
}

void TestScaledWindow::nothingClipped()
{
    QFETCH(QString, language);
    QFETCH(QString, shown);

    PageFixture fixture;
    fixture.catalogue.load(language);
    fixture.window.resize(480, 640); // a window as small as a user may make it
    const DevicePtr device = pageDevice(u"Orvu-Tile"_s);
    device->configuration = NetworkConfiguration{};
    device->configuration->dnsName = u"warehouse-gateway-01"_s;
    QTemporaryDir home;
    KeyStore store(home.path(), nullptr);
    AesKeyCheckController keyCheck(store);
    const LicenseRegistry licenses = LicenseRegistry::shipped();

    QWidget *checked = nullptr;
    if (shown == u"about box") {
        checked = new AboutBox(licenses, &fixture.window);
    } else if (shown == u"key prompt") {
        checked = new SecurityKeyDialog(device, keyCheck, fixture.catalogue, &fixture.window);
    } else if (shown == u"device info") {
        checked = new DeviceInfoDialog(*device, fixture.catalogue, &fixture.window);
    } else if (shown == u"device settings") {
        checked = fixture.show(new DeviceSettingsScreen(device, fixture.context()));
    } else if (shown == u"network settings") {
        checked = fixture.show(new NetworkSettingsScreen(device, fixture.context()));
    } else {
        checked = fixture.show(new ChangeKeyScreen(device, fixture.context()));
    }
    if (auto *dialog = qobject_cast<OverlayDialog *>(checked))
        dialog->open();
    QTest::qWait(50); // layouts settle
    const QStringList squeezed = clipped(&fixture.window);
    QVERIFY2(squeezed.isEmpty(), qPrintable(squeezed.join(u"; ")));
}

QTEST_MAIN(TestScaledWindow)
#include "tst_scaledwindow.moc"
