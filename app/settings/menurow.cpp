/*
 * Draws one clickable settings row and works out its size from its text. Measuring and painting
 * share one path: textRect takes the icon and arrow margins off the row, shownLines breaks the
 * text to what remains, and both heightForWidth and paintEvent use that result, so the line count
 * that sets the height is the one drawn. Hover, press and focus change only the painting, while
 * keys either click the row or move the focus.
 */
#include "menurow.h"

#include "icons.h"

#include <QKeyEvent>
#include <QPainter>
#include <QTextLayout>

namespace {

constexpr int kIconSize = 24;
constexpr int kPadding = 16;
constexpr int kGap = 32; // between the icon's left edge and the text
constexpr int kOneLineHeight = 56;
constexpr int kTwoLineHeight = 72;
constexpr int kMaxLines = 2;
constexpr int kTextPixelSize = 16;

} // namespace

MenuRow::MenuRow(const QIcon &icon, Arrow arrow, const QColor &iconColor, QWidget *parent)
    : QAbstractButton(parent), m_arrow(arrow)
{
    setIcon(icon);
    setIconSize({kIconSize, kIconSize});
    QFont text = font();
    text.setPixelSize(kTextPixelSize);
    setFont(text);
    // The colour given applies to the arrow alone; without an arrow m_arrowIcon stays null and is
    // not painted.
    if (m_arrow == Arrow::forward)
        m_arrowIcon = themedIcon(u"chevron_right", iconColor);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true); // a second line makes the row taller
    setSizePolicy(policy);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

// In a 320 pixel row with icon and arrow the text starts at 16 + 24 + 32 = 72 and ends 24 + 16 +
// 16 = 56 before the right edge, leaving 192 pixels.
QRect MenuRow::textRect(const QRect &row) const
{
    int left = kPadding;
    if (!icon().isNull())
        left += kIconSize + kGap;
    int right = kPadding;
    if (m_arrow == Arrow::forward)
        right += kIconSize + kPadding;
    return row.adjusted(left, 0, -right, 0);
}

QStringList MenuRow::shownLines(int rowWidth) const
{
    // Only the width matters here, so the height passed is arbitrary. A row narrower than its
    // margins would give a negative width, hence the floor of 1.
    const int width = std::max(1, textRect(QRect(0, 0, rowWidth, kOneLineHeight)).width());
    const QFontMetrics metrics(font());
    QStringList lines;
    QTextLayout layout(text(), font());
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (lines.size() == kMaxLines - 1) {
            // The last line takes the rest of the text, cut to fit.
            const QString rest = text().mid(line.textStart());
            // Simplified first, so line breaks and runs of spaces in the rest become single spaces
            // and it stays one line.
            lines << metrics.elidedText(rest.simplified(), Qt::ElideRight, width);
            break;
        }
        lines << text().mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

int MenuRow::heightForWidth(int width) const
{
    return shownLines(width).size() > 1 ? kTwoLineHeight : kOneLineHeight;
}

QSize MenuRow::sizeHint() const
{
    // A row still narrower than 320 asks for 320, and the height is worked out for that same
    // width.
    const int width = std::max(this->width(), 320);
    return {width, heightForWidth(width)};
}

QSize MenuRow::minimumSizeHint() const
{
    return {kPadding * 2 + kIconSize, kOneLineHeight};
}

void MenuRow::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter opens the entry as Space does.
        if (isEnabled())
            click();
        // The key counts as handled even when the row is disabled.
        return;
    // Up and Down walk the tab order, replacing the base button's own arrow key handling.
    case Qt::Key_Down:
        focusNextChild();
        return;
    case Qt::Key_Up:
        focusPreviousChild();
        return;
    default:
        QAbstractButton::keyPressEvent(event);
    }
}

void MenuRow::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void MenuRow::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void MenuRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect row = rect();
    // A translucent white laid over the background, about twice as strong while pressed; a
    // disabled row gets none.
    if ((m_hovered || isDown() || hasFocus()) && isEnabled())
        painter.fillRect(row, QColor(255, 255, 255, isDown() ? 41 : 20));
    if (hasFocus()) {
        // Where the keyboard is: the accent along the row's leading edge.
        painter.fillRect(QRect(row.left(), row.top(), 3, row.height()),
                         palette().color(QPalette::Highlight));
    }

    const int iconTop = row.top() + (row.height() - kIconSize) / 2;
    if (!icon().isNull()) {
        icon().paint(&painter, QRect(kPadding, iconTop, kIconSize, kIconSize), Qt::AlignCenter,
                     isEnabled() ? QIcon::Normal : QIcon::Disabled);
    }
    if (m_arrow == Arrow::forward) {
        m_arrowIcon.paint(&painter,
                          QRect(row.right() - kPadding - kIconSize, iconTop, kIconSize, kIconSize));
    }

    const QRect text = textRect(row);
    const QStringList lines = shownLines(row.width());
    const QFontMetrics metrics(font());
    const int lineHeight = metrics.lineSpacing();
    // Centres the lines as one block: two lines of 20 pixels in a 72 pixel row start at (72 - 40)
    // / 2 = 16.
    int y = text.top() + (text.height() - lineHeight * int(lines.size())) / 2;
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                   QPalette::WindowText));
    for (const QString &line : lines) {
        painter.drawText(QRect(text.left(), y, text.width(), lineHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, line);
        y += lineHeight;
    }
}
