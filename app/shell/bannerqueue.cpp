/*
 * Keeps a newest-first list of outcome banners and shows one of them at a time in a single reused
 * widget. Changes to the queue, the shown device or the clock lead to refresh(), which drops
 * expired entries, rearms the close timer and picks the entry to show; fill() then writes it into
 * the widget. One animation drives the reveal fraction between 0 and 1, and the line's own height
 * follows it. While a banner slides out, refresh() leaves the widget alone, and the end of the
 * animation calls it again. FirmwareProgressView paints the bar that firmware banners use instead
 * of text.
 */
#include "bannerqueue.h"

#include "icons.h"
#include "overlaydialog.h"
#include "theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVariantAnimation>

namespace {

constexpr int kIconSize = 24;
constexpr int kBarTopSpace = 12;
constexpr int kBarHeight = 30;
constexpr int kPercentPixelSize = 12;

} // namespace

bool closesByItself(const BannerMessage &message)
{
    // A firmware banner follows a running upload; it is never a short note.
    return message.icon == BannerIcon::success && !message.firmware;
}

BannerQueue::BannerQueue(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    // The banner is in no layout of this widget: placeBanner() moves it by hand, partly above the
    // top edge, where the parent clips it.
    m_banner = new QWidget(this);
    m_banner->setObjectName(QStringLiteral("resultBanner"));
    m_banner->setAttribute(Qt::WA_StyledBackground);
    auto *row = new QHBoxLayout(m_banner);
    row->setContentsMargins(16, 12, 8, 12);
    row->setSpacing(16);

    m_icon = new QLabel(m_banner);
    m_icon->setFixedSize(kIconSize, kIconSize);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);

    m_text = new QLabel(m_banner);
    m_text->setObjectName(QStringLiteral("bannerText"));
    // Outcomes name the device by the type and serial number it sent.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(m_text, 1);

    m_progress = new FirmwareProgressView(m_banner);
    row->addWidget(m_progress, 1);

    m_dismiss = makeTextButton(QString(), m_banner);
    m_dismiss->setObjectName(QStringLiteral("dismissButton"));
    connect(m_dismiss, &QPushButton::clicked, this, &BannerQueue::dismiss);
    row->addWidget(m_dismiss, 0, Qt::AlignVCenter);
    m_banner->hide();

    m_closeTimer = new QTimer(this);
    m_closeTimer->setSingleShot(true);
    connect(m_closeTimer, &QTimer::timeout, this, &BannerQueue::refresh);

    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(kAnimationMs);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setReveal(value.toReal()); });
    // Runs after a slide in as well, so m_leaving tells the two apart. A banner that left only
    // because it no longer suits the page has m_dismissedId at 0, which matches no entry since ids
    // start at 1; it stays queued and can come back.
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        if (!m_leaving)
            return;
        m_leaving = false;
        m_entries.removeIf([this](const Entry &e) { return e.id == m_dismissedId; });
        m_dismissedId = 0;
        m_shownId = 0;
        m_banner->hide();
        // Picks up whatever was queued or changed while the old banner was leaving.
        refresh();
    });
    setReveal(0);
}

BannerQueue::~BannerQueue() = default;

// The lifetime counts from this moment, not from when the banner comes into view, so a success
// about another device can expire without being shown. A later setSuccessLifetime() does not touch
// entries already queued.
void BannerQueue::enqueue(const BannerMessage &message)
{
    Entry entry{message, m_nextId++, QDeadlineTimer(QDeadlineTimer::Forever)};
    if (closesByItself(message))
        entry.closes = QDeadlineTimer(m_successLifetime);
    m_entries.prepend(entry);
    refresh();
}

void BannerQueue::dismiss()
{
    if (m_shownId == 0 || m_leaving)
        return;
    // The entry stays in the list until the slide ends, but queued() and firstShowable() skip it
    // from here on.
    m_dismissedId = m_shownId;
    slideOut();
}

void BannerQueue::setShownDevice(const QString &serialNumber)
{
    if (serialNumber == m_shownDevice)
        return;
    m_shownDevice = serialNumber;
    refresh();
}

// Only a firmware banner in view is filled again; one further down the queue reads m_firmware when
// its turn comes. With nothing shown, entry(0) finds nothing.
void BannerQueue::setFirmwareContent(const FirmwareBannerContent &content)
{
    m_firmware = content;
    const Entry *shown = entry(m_shownId);
    if (shown && shown->message.firmware)
        fill(shown->message);
}

QList<BannerMessage> BannerQueue::queued() const
{
    QList<BannerMessage> messages;
    for (const Entry &e : m_entries) {
        if (!e.closes.hasExpired() && e.id != m_dismissedId)
            messages.append(e.message);
    }
    return messages;
}

// isHidden() reports only an explicit hide(), so the banner counts as visible even while the
// window around it is not on screen.
QWidget *BannerQueue::visibleBanner() const
{
    return m_banner->isHidden() ? nullptr : m_banner;
}

std::optional<BannerMessage> BannerQueue::shownMessage() const
{
    const Entry *shown = entry(m_shownId);
    if (!shown || m_banner->isHidden())
        return std::nullopt;
    return shown->message;
}

bool BannerQueue::isAnimating() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

// The pointer leads into m_entries and holds only until the list next changes.
const BannerQueue::Entry *BannerQueue::entry(quint64 id) const
{
    for (const Entry &e : m_entries) {
        if (e.id == id)
            return &e;
    }
    return nullptr;
}

// The list is newest first, so the first match is the newest. An empty m_shownDevice, as on the
// device list, lets banners about all devices through.
const BannerQueue::Entry *BannerQueue::firstShowable() const
{
    for (const Entry &e : m_entries) {
        if (e.id == m_dismissedId || e.closes.hasExpired())
            continue;
        if (m_shownDevice.isEmpty() || e.message.device.isEmpty()
            || e.message.device == m_shownDevice)
            return &e;
    }
    return nullptr;
}

void BannerQueue::dropClosed()
{
    // The one sliding out stays until it is out of view.
    m_entries.removeIf([this](const Entry &e) {
        return e.closes.hasExpired() && e.id != m_shownId && e.id != m_dismissedId;
    });
}

void BannerQueue::refresh()
{
    dropClosed();
    // The soonest success to close wakes the line again.
    std::optional<qint64> soonest;
    for (const Entry &e : std::as_const(m_entries)) {
        if (!e.closes.isForever() && !e.closes.hasExpired())
            soonest = std::min(soonest.value_or(e.closes.remainingTime()), e.closes.remainingTime());
    }
    // With 4000 ms and 1500 ms left on two entries the timer runs for 1500. Should it fire a
    // little early, nothing has expired yet and the remainder is simply timed again.
    if (soonest)
        m_closeTimer->start(int(*soonest));
    else
        m_closeTimer->stop();

    if (m_leaving)
        return; // the line comes back to this once out of view
    const Entry *wanted = firstShowable();
    if (!wanted) {
        if (m_shownId != 0)
            slideOut();
        return;
    }
    // Refilling the same banner is left to setFirmwareContent(). A different entry replaces the
    // text in place when the banner is already out, and slides in only from hidden.
    if (wanted->id == m_shownId)
        return;
    m_shownId = wanted->id;
    fill(wanted->message);
    if (m_banner->isHidden())
        slideIn();
}

void BannerQueue::fill(const BannerMessage &message)
{
    switch (message.icon) {
    case BannerIcon::none:
        m_icon->hide();
        break;
    case BannerIcon::success:
        m_icon->setPixmap(themedIcon(u"check_circle", QColor::fromRgba(Theme::kSuccessColor))
                              .pixmap(QSize(kIconSize, kIconSize)));
        m_icon->show();
        break;
    case BannerIcon::warning:
        m_icon->setPixmap(themedIcon(u"warning", QColor::fromRgba(Theme::kWarningColor))
                              .pixmap(QSize(kIconSize, kIconSize)));
        m_icon->show();
        break;
    }
    m_dismiss->setText(message.firmware && !m_firmware.action.isEmpty() ? m_firmware.action
                                                                         : message.dismissText);

    const bool progress =
        message.firmware && m_firmware.kind == FirmwareBannerContent::Kind::progress;
    m_progress->setVisible(progress);
    m_text->setVisible(!progress);
    if (progress) {
        m_progress->setPercent(m_firmware.percent);
        m_progress->setStage(m_firmware.stage);
    }
    else if (message.firmware)
        m_text->setText(m_firmware.kind == FirmwareBannerContent::Kind::text ? m_firmware.text
                                                                             : QString());
    else
        m_text->setText(message.text);
    // A new text may need another height.
    setReveal(m_reveal);
    updateGeometry();
}

// The banner is shown before the animation starts because bannerHeight() is 0 for a hidden one,
// which would leave the line without height.
void BannerQueue::slideIn()
{
    m_banner->show();
    m_animation->stop();
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->start();
    placeBanner();
}

void BannerQueue::slideOut()
{
    m_leaving = true;
    m_animation->stop();
    m_animation->setStartValue(m_reveal);
    m_animation->setEndValue(0.0);
    m_animation->start();
}

int BannerQueue::bannerHeight() const
{
    if (m_banner->isHidden())
        return 0;
    // Wrapped text makes the height depend on the width; a result of 0 or less means the layout
    // has no such dependency, and the size hint serves instead.
    const int forWidth = m_banner->heightForWidth(width());
    return forWidth > 0 ? forWidth : m_banner->sizeHint().height();
}

void BannerQueue::setReveal(qreal reveal)
{
    m_reveal = reveal;
    setFixedHeight(qRound(bannerHeight() * m_reveal));
    placeBanner();
}

// The banner slides down from under the app bar: its lower part shows first.
void BannerQueue::placeBanner()
{
    // For a banner 60 high in a line grown to 15, the top is at 15 - 60 = -45, so its lowest 15
    // pixels are in view.
    const int full = bannerHeight();
    m_banner->setGeometry(0, height() - full, width(), full);
}

void BannerQueue::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A new width can wrap the text differently. The height is set only when it differs, so the
    // resize this causes settles instead of repeating.
    const int wanted = qRound(bannerHeight() * m_reveal);
    if (wanted != height())
        setFixedHeight(wanted);
    placeBanner();
}

QSize BannerQueue::sizeHint() const
{
    return {0, qRound(bannerHeight() * m_reveal)};
}

QSize BannerQueue::minimumSizeHint() const
{
    return sizeHint();
}

FirmwareProgressView::FirmwareProgressView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("firmwareProgress"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void FirmwareProgressView::setPercent(int percent)
{
    m_percent = qBound(0, percent, 100);
    update();
}

void FirmwareProgressView::setStage(const QString &stage)
{
    if (stage == m_stage)
        return;
    m_stage = stage;
    setAccessibleDescription(stage);
    updateGeometry();
    update();
}

// At a width of 200 with a label 24 wide, 50 percent gives 100. At 0 percent the centre would be
// -4 and is held at 12; at 100 it would be 204 and is held at 188.
qreal FirmwareProgressView::labelCentre(int percent, qreal width, qreal labelWidth)
{
    const qreal alignment = -1.04 + 2.08 * percent / 100.0;
    const qreal centre = (alignment + 1.0) / 2.0 * width;
    return qBound(labelWidth / 2.0, centre, width - labelWidth / 2.0);
}

// Adds up the same pieces paintEvent() draws: stage line, gap, bar, 4 pixels and the number. A
// change to one needs the other, or the number is cut off.
QSize FirmwareProgressView::sizeHint() const
{
    QFont font = this->font();
    font.setPixelSize(kPercentPixelSize);
    return {200, stageHeight() + kBarTopSpace + kBarHeight + 4 + QFontMetrics(font).height()};
}

int FirmwareProgressView::stageHeight() const
{
    return m_stage.isEmpty() ? 0 : fontMetrics().height();
}

void FirmwareProgressView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor accent = palette().color(QPalette::Highlight);
    QColor track = accent;
    track.setAlphaF(0.24f);

    if (!m_stage.isEmpty()) {
        painter.setPen(palette().color(QPalette::WindowText));
        // A device's type and serial number are its own texts: drawn as
        // they are, never as markup.
        painter.drawText(QRect(0, 0, width(), stageHeight()), Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(m_stage, Qt::ElideRight, width()));
    }
    const QRect bar(0, stageHeight() + kBarTopSpace, width(), kBarHeight);
    painter.fillRect(bar, track);
    painter.fillRect(QRect(bar.topLeft(), QSize(qRound(width() * m_percent / 100.0), kBarHeight)),
                     accent);

    QFont font = painter.font();
    font.setPixelSize(kPercentPixelSize);
    painter.setFont(font);
    painter.setPen(palette().color(QPalette::WindowText));
    const QString label = QString::number(m_percent) + u'%';
    const QFontMetrics metrics(font);
    const int labelWidth = metrics.horizontalAdvance(label);
    const qreal centre = labelCentre(m_percent, width(), labelWidth);
    painter.drawText(QPointF(centre - labelWidth / 2.0, bar.bottom() + 4 + metrics.ascent()),
                     label);
}
