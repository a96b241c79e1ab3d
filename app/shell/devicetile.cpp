/*
 * Lays out and draws one device row, and works out which part of it a point hits. Painting and hit
 * testing both take their rectangles from geometry(), so a button that is moved there takes its
 * click area along. The fonts must be set before painting, because the text is measured with them
 * to decide where it is cut. The widget at the end adds interaction: mouse moves change the
 * hovered button and ask for a repaint, and a left release emits the signal of the button under
 * it.
 */
#include "devicetile.h"

#include "icons.h"
#include "theme.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace {

// A serial number this long is cut to its last four characters' emphasis.
constexpr qsizetype kLongSerial = 24;
constexpr qsizetype kEmphasisedTail = 4;

// The button size is the whole click area, and the icon is drawn in the middle of it.
constexpr int kButtonSize = 48;
constexpr int kIconSize = 24;
constexpr int kSideInset = 8;
constexpr int kTextInset = 8;
constexpr int kWarningSize = 20;
constexpr int kWarningGap = 6;
// The sign is small; its tooltip answers a little around it too.
constexpr int kWarningHoverMargin = 4;
// Two lines centred in the row: title 24 px, subtitle 20 px.
constexpr int kTitleHeight = 24;
constexpr int kSubtitleHeight = 20;
// Amber: a warning, apart from the theme's red for errors.
const QColor kWarningColor(0xFF, 0xC1, 0x07);
// A silent device's row: still legible, plainly set back from the others.
constexpr qreal kAbsentOpacity = 0.45;

} // namespace

SerialEmphasis serialEmphasis(const QString &serialNumber)
{
    // A serial number of 23 characters is returned as bold only; one of 24 is split into 20 plain
    // and 4 bold. Joining the two parts gives back the full text in either case.
    if (serialNumber.size() < kLongSerial)
        return {QString(), serialNumber};
    return {serialNumber.left(serialNumber.size() - kEmphasisedTail),
            serialNumber.right(kEmphasisedTail)};
}

QString deviceTileSubtitle(const UdpDevice &device, QStringView separator)
{
    // An empty field still keeps its separators, so the three positions stay recognisable.
    const QString gap = u' ' + separator.toString() + u' ';
    return device.deviceType + gap + device.version + gap + device.identifyFrom.toString();
}

DeviceTilePainter::DeviceTilePainter() : m_warning(themedIcon(u"warning", kWarningColor))
{
    setBaseFont(QFont());
}

// The pixel sizes are fixed to suit the line heights above, so the base font contributes its
// family and style but not its size. The bold font is copied from the finished title font, which
// keeps both parts of the serial number at the same size.
void DeviceTilePainter::setBaseFont(const QFont &font)
{
    m_titleFont = font;
    m_titleFont.setPixelSize(16);
    m_titleFont.setWeight(QFont::Medium);
    m_boldFont = m_titleFont;
    m_boldFont.setWeight(QFont::Bold);
    m_subtitleFont = font;
    m_subtitleFont.setPixelSize(14);
    // Loading a font weight for the first time takes a font lookup; done
    // here, before the first devices arrive, it never holds up a scan.
    for (const QFont &f : {m_titleFont, m_boldFont, m_subtitleFont})
        QFontMetrics(f).horizontalAdvance(QStringLiteral("0A"));
}

DeviceTilePainter::Geometry DeviceTilePainter::geometry(const QRect &row, bool hideSettingsButton)
{
    Geometry g;
    // For a row 320 wide and 72 high at the origin, top is 12, the information button spans x 8 to
    // 55 and the settings button 264 to 311. QRect::right() is the last pixel inside, hence the +
    // 1 here and below.
    const int top = row.top() + (row.height() - kButtonSize) / 2;
    g.info = QRect(row.left() + kSideInset, top, kButtonSize, kButtonSize);
    if (!hideSettingsButton)
        g.settings =
            QRect(row.right() - kSideInset - kButtonSize + 1, top, kButtonSize, kButtonSize);
    const int textLeft = g.info.right() + 1 + kTextInset;
    // In the same row the text spans x 64 to 256, or up to 303 with the settings button hidden.
    // The hidden case must not use g.settings, which is then still an empty rectangle.
    const int textRight = hideSettingsButton ? row.right() - 16 : g.settings.left() - kTextInset;
    g.text = QRect(QPoint(textLeft, row.top()), QPoint(textRight, row.bottom()));
    // This must match linesTop in paint(), or the sign leaves the serial number's line. With 72 px
    // it is 14, so the sign's top is at 16.
    const int titleTop = row.top() + (row.height() - kTitleHeight - kSubtitleHeight) / 2;
    g.conflictSign = QRect(g.text.right() - kWarningSize + 1,
                           titleTop + (kTitleHeight - kWarningSize) / 2, kWarningSize, kWarningSize);
    return g;
}

// Tests the position only; whether the row shows a sign at all is for the caller to know.
bool DeviceTilePainter::onConflictSign(const QRect &row, bool hideSettingsButton, const QPoint &pos)
{
    return geometry(row, hideSettingsButton)
        .conflictSign
        .adjusted(-kWarningHoverMargin, -kWarningHoverMargin, kWarningHoverMargin,
                  kWarningHoverMargin)
        .contains(pos);
}

TileButton DeviceTilePainter::buttonAt(const QRect &row, bool hideSettingsButton, const QPoint &pos)
{
    const Geometry g = geometry(row, hideSettingsButton);
    if (g.info.contains(pos))
        return TileButton::info;
    if (!g.settings.isEmpty() && g.settings.contains(pos))
        return TileButton::settings;
    return TileButton::none;
}

void DeviceTilePainter::paint(QPainter *painter, const QRect &row, const UdpDevice &device,
                              const QPalette &palette, bool hideSettingsButton,
                              TileButton hovered, bool addressConflict,
                              const QString &lastSeen) const
{
    const Geometry g = geometry(row, hideSettingsButton);
    const QColor text = palette.color(QPalette::Text);
    const bool absent = !lastSeen.isEmpty();
    // The stored colour starts out invalid, so the first paint makes the icons. Later paints reuse
    // them until the palette's text colour differs.
    if (text != m_iconColor) {
        m_iconColor = text;
        m_info = themedIcon(u"info_outline", text);
        m_settings = themedIcon(u"settings", text);
    }

    // The caller's painter may go on to other rows, so opacity, pen, brush and font are put back
    // at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (absent)
        painter->setOpacity(kAbsentOpacity);
    auto drawButton = [&](const QRect &area, const QIcon &icon, bool hover) {
        if (hover) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(QColor(255, 255, 255, 20));
            painter->drawEllipse(area);
        }
        // QRect::center() rounds down for even sizes: an area from 8 to 55 has its centre at 31.
        // Subtracting 11 instead of 12 puts the icon at 20 to 43, with 12 px free on both sides.
        const QRect iconRect(area.center() - QPoint(kIconSize / 2 - 1, kIconSize / 2 - 1),
                             QSize(kIconSize, kIconSize));
        icon.paint(painter, iconRect);
    };
    drawButton(g.info, m_info, hovered == TileButton::info);
    if (!hideSettingsButton)
        drawButton(g.settings, m_settings, hovered == TileButton::settings);

    const int linesTop = row.top() + (row.height() - kTitleHeight - kSubtitleHeight) / 2;
    const QRect titleLine(g.text.left(), linesTop, g.text.width(), kTitleHeight);
    const QRect subtitleLine(g.text.left(), linesTop + kTitleHeight, g.text.width(),
                             kSubtitleHeight);
    // A hovered button leaves the pen at Qt::NoPen, with which no text would be drawn.
    painter->setPen(text);

    const SerialEmphasis serial = serialEmphasis(device.serialNumber);
    const QFontMetrics titleMetrics(m_titleFont);
    const QFontMetrics boldMetrics(m_boldFont);
    // x and room track what is left of the line: the sign takes 26 px off its end, then the plain
    // part takes its width off the start.
    int x = titleLine.left();
    int room = titleLine.width();
    if (addressConflict) {
        // At the line's end, so a long serial number is cut before it.
        m_warning.paint(painter, g.conflictSign);
        room -= kWarningSize + kWarningGap;
    }
    if (!serial.plain.isEmpty()) {
        const int plainWidth = titleMetrics.horizontalAdvance(serial.plain);
        painter->setFont(m_titleFont);
        // When the plain part fills the line, it is cut and the bold tail is dropped by setting
        // room to 0.
        if (plainWidth >= room) {
            painter->drawText(titleLine, Qt::AlignLeft | Qt::AlignVCenter,
                              titleMetrics.elidedText(serial.plain, Qt::ElideRight, room));
            room = 0;
        } else {
            painter->drawText(titleLine, Qt::AlignLeft | Qt::AlignVCenter, serial.plain);
            x += plainWidth;
            room -= plainWidth;
        }
    }
    if (room > 0) {
        painter->setFont(m_boldFont);
        painter->drawText(QRect(x, titleLine.top(), room, titleLine.height()),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          boldMetrics.elidedText(serial.bold, Qt::ElideRight, room));
    }

    painter->setFont(m_subtitleFont);
    const QFontMetrics subtitleMetrics(m_subtitleFont);
    // The time first: a narrow window cuts the subtitle's end.
    const QString subtitle = absent ? lastSeen + QStringLiteral(" \u2022 ") + deviceTileSubtitle(device)
                                    : deviceTileSubtitle(device);
    painter->drawText(subtitleLine, Qt::AlignLeft | Qt::AlignVCenter,
                      subtitleMetrics.elidedText(subtitle, Qt::ElideRight, subtitleLine.width()));

    // The divider keeps its full strength under a greyed row too.
    painter->setOpacity(1.0);
    painter->fillRect(QRect(row.left(), row.bottom(), row.width(), 1),
                      QColor::fromRgba(Theme::kDividerColor));
    painter->restore();
}

DeviceTile::DeviceTile(DevicePtr device, bool hideSettingsButton, QWidget *parent)
    : QWidget(parent), m_device(std::move(device)), m_hideSettingsButton(hideSettingsButton)
{
    // Without tracking, move events would arrive only while a mouse button is held, and hovering
    // would go unnoticed.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_painter.setBaseFont(font());
}

QSize DeviceTile::sizeHint() const
{
    return {320, DeviceTilePainter::kRowHeight};
}

void DeviceTile::setButtonTexts(const QString &info, const QString &settings)
{
    m_infoText = info;
    m_settingsText = settings;
}

bool DeviceTile::event(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    const auto *help = static_cast<QHelpEvent *>(event);
    switch (DeviceTilePainter::buttonAt(rect(), m_hideSettingsButton, help->pos())) {
    case TileButton::info:
        QToolTip::showText(help->globalPos(), m_infoText, this);
        break;
    case TileButton::settings:
        QToolTip::showText(help->globalPos(), m_settingsText, this);
        break;
    case TileButton::none:
        // Moving from a button to the rest of the tile takes the old tooltip away.
        QToolTip::hideText();
        break;
    }
    return true;
}

void DeviceTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The conflict and last-seen arguments keep their defaults, so this widget shows neither. The
    // device must not be null, as it is dereferenced here.
    m_painter.paint(&painter, rect(), *m_device, palette(), m_hideSettingsButton, m_hovered);
}

void DeviceTile::mouseMoveEvent(QMouseEvent *event)
{
    const TileButton hovered =
        DeviceTilePainter::buttonAt(rect(), m_hideSettingsButton, event->position().toPoint());
    // Repaints only when the hovered button changes, not on each move.
    if (hovered != m_hovered) {
        m_hovered = hovered;
        setCursor(hovered == TileButton::none ? Qt::ArrowCursor : Qt::PointingHandCursor);
        update();
    }
}

void DeviceTile::leaveEvent(QEvent *event)
{
    m_hovered = TileButton::none;
    update();
    QWidget::leaveEvent(event);
}

void DeviceTile::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The position of the release decides, independent of the hover state.
    switch (
        DeviceTilePainter::buttonAt(rect(), m_hideSettingsButton, event->position().toPoint())) {
    case TileButton::info:
        Q_EMIT infoClicked(m_device);
        break;
    case TileButton::settings:
        Q_EMIT settingsClicked(m_device);
        break;
    case TileButton::none:
        break;
    }
}
