#include "floatingbutton.h"

#include "progressdialog.h"

#include <QKeyEvent>
#include <QPainter>

namespace {

// Room for the shadow that lifts the button off the list.
constexpr int kShadow = 6;

} // namespace

FloatingButton::FloatingButton(const QColor &background, const QColor &foreground, QWidget *parent)
    : QAbstractButton(parent), m_background(background), m_foreground(foreground)
{
    setCursor(Qt::PointingHandCursor);
    setIconSize(QSize(24, 24));
    setFixedSize(sizeHint());
    m_indicator = new BusyIndicator(this);
    // The indicator is white whatever the theme's text colour, as on the
    // brand-coloured button it must stand out fully.
    m_indicator->setColor(Qt::white);
    m_indicator->setStrokeWidth(4);
    m_indicator->setGeometry(kShadow + 14, kShadow + 14, kDiameter - 28, kDiameter - 28);
    m_indicator->hide();
}

QSize FloatingButton::sizeHint() const
{
    return {kDiameter + 2 * kShadow, kDiameter + 2 * kShadow};
}

void FloatingButton::setBusy(bool busy)
{
    m_busy = busy;
    setEnabled(!busy);
    m_indicator->setVisible(busy);
    setCursor(busy ? Qt::ArrowCursor : Qt::PointingHandCursor);
    update();
}

void FloatingButton::placeInCorner()
{
    const QWidget *page = parentWidget();
    if (!page)
        return;
    // The shadow margin is part of the widget, not of the distance.
    const int inset = kScreenMargin - kShadow;
    move(page->width() - width() - inset, page->height() - height() - inset);
    raise();
}

void FloatingButton::keyPressEvent(QKeyEvent *event)
{
    // Enter presses it as Space does.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && isEnabled()) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void FloatingButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void FloatingButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void FloatingButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(kShadow, kShadow, kDiameter, kDiameter);

    painter.setPen(Qt::NoPen);
    for (int i = kShadow; i > 0; --i) {
        painter.setBrush(QColor(0, 0, 0, 14));
        painter.drawEllipse(circle.adjusted(-i + 1, -i + 3, i - 1, i + 1));
    }
    QColor fill = m_background;
    if ((m_hovered || isDown()) && isEnabled())
        fill = fill.lighter(isDown() ? 120 : 110);
    painter.setBrush(fill);
    painter.drawEllipse(circle);
    if (hasFocus()) {
        // Where the keyboard is: a ring in the accent colour.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.drawEllipse(circle.adjusted(1, 1, -1, -1));
    }

    if (!m_busy) {
        const QRect iconRect(QPoint(0, 0), iconSize());
        icon().paint(&painter, iconRect.translated(circle.center().toPoint() - iconRect.center()));
    }
}
