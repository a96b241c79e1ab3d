/*
 * Builds the about box and the licence page it opens, both overlay dialogs filled once in their
 * constructors. Small helpers prepare the version text, the rights notice and the clickable links.
 * One licence registry passes by reference from the box to the page and on into the page's
 * selection handler, so it has to outlive both dialogs. On the licence page the package list
 * drives the text view through its current row.
 */
#include "aboutbox.h"

#include "licenseregistry.h"
#include "theme.h"

#include <QCoreApplication>
#include <QDate>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr int kFirstYear = 2023;
constexpr int kLogoHeight = 56;

// Read once per run, at the first opening of the box.
const QString &versionText()
{
    // The application version has to be set before the first call; a value set later in the run is
    // not picked up.
    static const QString version = displayVersion(QCoreApplication::applicationVersion());
    return version;
}

QLabel *linkLabel(const QString &address, QWidget *parent)
{
    auto *link = new QLabel(parent);
    // The escaped address serves as link target and as visible text. The two-argument arg() fills
    // the places in one pass, so a percent sign followed by a digit inside an address is left
    // alone. name() gives the colour as #rrggbb, without its alpha part.
    link->setText(
        QStringLiteral("<a href=\"%1\" style=\"color: %2; text-decoration: underline;\">%1</a>")
            .arg(address.toHtmlEscaped(), QColor::fromRgba(Theme::kLinkColor).name()));
    link->setTextFormat(Qt::RichText);
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    link->setCursor(Qt::PointingHandCursor);
    // Whether the browser opened is not looked at; the box stays open.
    QObject::connect(link, &QLabel::linkActivated, link,
                     [](const QString &url) { QDesktopServices::openUrl(QUrl(url)); });
    return link;
}

} // namespace

QString displayVersion(const QString &productVersion)
{
    // Field 0 is what stands before the first plus sign: "2.1.0+77" gives "2.1.0".
    return productVersion.section(u'+', 0, 0);
}

QString legalLine(int currentYear)
{
    // A range appears only past the first year: 2025 gives "2023-2025", while 2023 gives "2023". A
    // clock set to an earlier year also gives "2023", so the range cannot run backwards.
    const QString years = currentYear > kFirstYear
                              ? QStringLiteral("%1-%2").arg(kFirstYear).arg(currentYear)
                              : QString::number(kFirstYear);
    return QStringLiteral("\u00A9 %1 Orvu Networks GmbH. All rights reserved.").arg(years);
}

AboutBox::AboutBox(const LicenseRegistry &licenses, QWidget *context)
    : OverlayDialog(context, OutsideClick::closes), m_licenses(licenses)
{
    setObjectName(QStringLiteral("aboutBox"));

    auto *column = new QVBoxLayout(body());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setSpacing(24);
    auto *logo = new QLabel(body());
    logo->setObjectName(QStringLiteral("logo"));
    const QPixmap image(QStringLiteral(":/assets/images/Orvu_small.png"));
    // Scaled for the screen's pixels and marked with their ratio, so that it
    // is drawn kLogoHeight units high and sharp on a scaled screen.
    const qreal ratio = devicePixelRatioF();
    // At a ratio of 1.5 the image becomes 56 * 1.5 = 84 pixels high, which the ratio set below
    // turns back into 56 units.
    QPixmap scaled =
        image.scaledToHeight(qRound(kLogoHeight * ratio), Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(ratio);
    logo->setPixmap(scaled);
    header->addWidget(logo, 0, Qt::AlignTop);

    auto *identity = new QVBoxLayout;
    identity->setSpacing(4);
    auto *name = new QLabel(QStringLiteral("Kelvarion"), body());
    name->setObjectName(QStringLiteral("dialogTitle"));
    identity->addWidget(name);
    auto *version = new QLabel(versionText(), body());
    version->setObjectName(QStringLiteral("version"));
    identity->addWidget(version);
    auto *legal = new QLabel(legalLine(QDate::currentDate().year()), body());
    legal->setObjectName(QStringLiteral("legalLine"));
    QFont small = legal->font();
    small.setPixelSize(12);
    legal->setFont(small);
    identity->addSpacing(8);
    identity->addWidget(legal);
    header->addLayout(identity, 1);
    column->addLayout(header);

    column->addSpacing(20);
    column->addWidget(linkLabel(QString::fromUtf16(kMakerSite), body()));
    column->addSpacing(10);
    column->addWidget(linkLabel(QString::fromUtf16(kProductSite), body()));

    QPushButton *view = addButton(tr("VIEW LICENSES"));
    view->setObjectName(QStringLiteral("viewLicensesButton"));
    connect(view, &QPushButton::clicked, this,
            [this] { (new LicensePage(m_licenses, this))->open(); });
    addCancelButton(tr("CLOSE"))->setObjectName(QStringLiteral("closeButton"));
}

LicensePage::LicensePage(const LicenseRegistry &licenses, QWidget *context)
    : OverlayDialog(context, OutsideClick::closes)
{
    setObjectName(QStringLiteral("licensePage"));
    setTitle(tr("Licenses"));
    setFillsWindow(true);

    auto *row = new QHBoxLayout(body());
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    auto *packages = new QListWidget(body());
    packages->setObjectName(QStringLiteral("licensePackages"));
    packages->setFrameShape(QFrame::NoFrame);
    packages->setMaximumWidth(240);
    auto *text = new QPlainTextEdit(body());
    text->setObjectName(QStringLiteral("licenseText"));
    text->setReadOnly(true);
    text->setFrameShape(QFrame::NoFrame);
    // The style hint lets font matching pick a fixed-width font where no family is called
    // "monospace".
    QFont mono(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(12);
    text->setFont(mono);
    row->addWidget(packages);
    row->addWidget(text, 1);

    // Rows follow the registry's order, so a row number doubles as an index into entries(). The
    // registry must not change while the page exists.
    for (const LicenseEntry &entry : licenses.entries())
        packages->addItem(entry.package);
    // The index is -1 when no row is current; the text is then emptied instead of reading outside
    // the entries. The handler refers to the registry itself, not to the constructor's parameter,
    // so it still works after the constructor returns.
    connect(packages, &QListWidget::currentRowChanged, text, [text, &licenses](int index) {
        text->setPlainText(index >= 0 ? licenses.entries().at(index).text : QString());
    });
    // Comes after the connection, so that selecting the first row also fills the text. An empty
    // registry has no row 0: no signal comes and the view stays empty.
    packages->setCurrentRow(0);

    addCancelButton(tr("CLOSE"));
}
