/*
 * Covers a window with a barrier, a turning arc and a message, and takes them away once nothing
 * lies on top. show builds the overlay and starts a single-shot timer whose timeout calls close,
 * the same method callers use. While another widget covers the overlay, close only starts the
 * timer again. The overlay belongs to the window and may be destroyed with it; the QPointer then
 * turns null, and show and close check it together with m_showing.
 */
#include "progressdialog.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

namespace {

// One full turn of the indicator, and how its arc grows and shrinks.
constexpr qint64 kTurnMs = 1400;
// About 60 frames a second, or some 87 for one period of kTurnMs.
constexpr int kFrameMs = 16;

// Dialogs are the window's direct children laid over its content; the last
// one in stacking order is on top. Menus and tooltips are windows of their
// own and do not count.
bool isTopmost(const QWidget *dialog)
{
    const QWidget *host = dialog->parentWidget();
    if (!host)
        return true;
    bool above = false;
    // A widget's children are kept in stacking order and raise moves one to the end, so only
    // siblings after the dialog can cover it.
    for (const QObject *child : host->children()) {
        if (child == dialog) {
            above = true;
            continue;
        }
        const auto *widget = qobject_cast<const QWidget *>(child);
        // isHidden also leaves out a dialog that is closed but still waiting for its deletion.
        if (above && widget && !widget->isWindow() && !widget->isHidden())
            return false;
    }
    return true;
}

// Dims the window, swallows every click and key, and shows the indicator
// above the message in a card at its centre.
class ProgressOverlay : public QWidget
{
public:
    ProgressOverlay(QWidget *host, const QString &message) : QWidget(host)
    {
        setObjectName(QStringLiteral("progressDialog"));
        // Lets the overlay hold the keyboard focus, so keys end in its keyPressEvent and not in
        // the page below.
        setFocusPolicy(Qt::StrongFocus);
        host->installEventFilter(this);

        m_card = new QWidget(this);
        m_card->setObjectName(QStringLiteral("dialogCard"));
        m_card->setAttribute(Qt::WA_StyledBackground);
        auto *layout = new QVBoxLayout(m_card);
        layout->setContentsMargins(32, 28, 32, 24);
        layout->setSpacing(20);
        auto *indicator = new BusyIndicator(m_card);
        indicator->setStrokeWidth(4);
        layout->addWidget(indicator, 0, Qt::AlignHCenter);
        auto *label = new QLabel(message, m_card);
        label->setObjectName(QStringLiteral("progressMessage"));
        QFont font = label->font();
        font.setPixelSize(16);
        label->setFont(font);
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
        // The card is placed by the resize event that follows from this, which Qt delivers at the
        // latest when the overlay is shown.
        setGeometry(host->rect());
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        return QWidget::eventFilter(watched, event);
    }

    void resizeEvent(QResizeEvent *) override
    {
        // The card is at least 220 wide: a hint of 180 x 120 in a window of 800 x 600 gives 220 x
        // 120 at (290, 240).
        const QSize size = m_card->sizeHint().expandedTo(QSize(220, 0));
        m_card->setGeometry(
            QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size));
    }

    void paintEvent(QPaintEvent *) override
    {
        // The barrier colour of the shell's dialogs.
        QPainter(this).fillRect(rect(), QColor::fromRgba(0x8A000000));
    }

    // An ignored press would go on to the window. Presses on the card arrive here as well, since a
    // plain widget passes them to its parent.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void keyPressEvent(QKeyEvent *event) override { event->accept(); }

private:
    QWidget *m_card = nullptr;
};

} // namespace

BusyIndicator::BusyIndicator(QWidget *parent) : QWidget(parent)
{
    // Clicks go to whatever lies under the indicator.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_frame.setInterval(kFrameMs);
    // update has several overloads; this picks the one without arguments, which repaints the whole
    // widget.
    connect(&m_frame, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

void BusyIndicator::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void BusyIndicator::setStrokeWidth(int width)
{
    m_strokeWidth = width;
    update();
}

QSize BusyIndicator::sizeHint() const
{
    return {36, 36};
}

void BusyIndicator::showEvent(QShowEvent *event)
{
    // Restarted at each show, so the arc begins with its short sweep; the frame timer runs only
    // while the widget is visible.
    m_clock.start();
    m_frame.start();
    QWidget::showEvent(event);
}

void BusyIndicator::hideEvent(QHideEvent *event)
{
    m_frame.stop();
    QWidget::hideEvent(event);
}

void BusyIndicator::paintEvent(QPaintEvent *)
{
    // The clock is invalid until the first show; painting before that draws the start position.
    const qint64 elapsed = m_clock.isValid() ? m_clock.elapsed() : 0;
    // Runs from 0 up to just below 1. The sweep follows it from 30 degrees at 0 to 270 at 0.5 (700
    // ms) and back towards 30.
    const double turn = double(elapsed % kTurnMs) / kTurnMs;
    // The arc breathes between a short and a long sweep while it turns.
    const double sweep = 30.0 + 240.0 * (0.5 - 0.5 * std::cos(2 * std::numbers::pi * turn));
    const double start = 360.0 * turn * 1.5 + sweep / 2;

    // The pen is centred on the outline, so half its width lies outside the box: at 36 x 36 with a
    // stroke of 4, the box is 32 wide from 2 to 34 and the stroke just reaches the edges.
    const int side = qMin(width(), height()) - m_strokeWidth;
    const QRectF box((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(m_color.isValid() ? m_color : palette().color(QPalette::Highlight), m_strokeWidth);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    // drawArc counts in sixteenths of a degree, counterclockwise from three o'clock; the negative
    // start makes the arc turn clockwise.
    painter.drawArc(box, int(-start * 16), int(sweep * 16));
}

ProgressDialog::ProgressDialog(QObject *parent) : QObject(parent)
{
    m_closeCheck.setSingleShot(true);
    m_closeCheck.setInterval(kCloseCheckMs);
    connect(&m_closeCheck, &QTimer::timeout, this, &ProgressDialog::close);
}

ProgressDialog::~ProgressDialog()
{
    // Deletes an overlay that is still open; if its window has already destroyed it, the pointer
    // is null and this does nothing.
    delete m_dialog.data();
}

void ProgressDialog::show(QWidget *context, const QString &message)
{
    if (m_showing && !m_dialog)
        m_showing = false; // its window went away under it
    // A second call while the dialog is open changes neither the message nor the running timer.
    if (m_showing || !context)
        return;
    auto *overlay = new ProgressOverlay(context->window(), message);
    overlay->raise();
    overlay->show();
    overlay->setFocus(Qt::OtherFocusReason);
    m_dialog = overlay;
    m_showing = true;
    m_closeCheck.start();
}

void ProgressDialog::close()
{
    if (!m_dialog || !m_showing)
        return;
    // The request is not lost while the dialog is covered: each timeout calls close again until
    // the check passes.
    if (!isTopmost(m_dialog)) {
        m_closeCheck.start();
        return;
    }
    m_closeCheck.stop();
    m_dialog->hide();
    m_dialog->deleteLater();
    // Cleared at once, so show can build a new overlay before the old one is actually deleted.
    m_dialog.clear();
    m_showing = false;
}
