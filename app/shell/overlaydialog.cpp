/*
 * Lays a barrier the size of the window over it and centres a card on top. The constructor builds
 * the card as icon, title, scrolling body and button row; the setters fill it, and open shows it
 * and places the focus. Changes of the window, the body, the footer or the title all lead to
 * placeCard, which does nothing while the dialog is closed. accept and reject end in done, which
 * emits finished once and schedules the deletion, so an instance serves for one opening.
 */
#include "overlaydialog.h"

#include "icons.h"
#include "theme.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Room kept free around a dialog, as for Material's alert dialogs.
constexpr int kHorizontalInset = 40;
constexpr int kVerticalInset = 24;
constexpr int kMinimumWidth = 280;
constexpr int kFillMargin = 48;

// A scroll area that asks for exactly what its content wants, so the card
// grows with its content and only scrolls when the window is too small.
class FittingScrollArea : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;

    // QScrollArea limits its own hint to a size derived from the font, which would make long
    // content scroll even in a large window.
    QSize sizeHint() const override
    {
        const int frame = 2 * frameWidth();
        return widget() ? widget()->sizeHint() + QSize(frame, frame) : QSize(frame, frame);
    }
};

} // namespace

QPushButton *makeTextButton(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setProperty("textButton", true);
    button->setCursor(Qt::PointingHandCursor);
    // A push button with auto-default clicks itself on Return; without it the choice is left to
    // OverlayDialog::keyPressEvent.
    button->setAutoDefault(false);
    return button;
}

QString keptWhole(const QString &text)
{
    QString kept = text;
    // Each hyphen gets a joiner on both sides, so a text grows by two characters per hyphen: "A-1"
    // has five afterwards.
    kept.replace(u'-', QStringLiteral("\u2060-\u2060"));
    return kept;
}

OverlayDialog::OverlayDialog(QWidget *context, OutsideClick outsideClick)
    : QWidget(context->window()), m_outsideClick(outsideClick)
{
    // An explicit hide keeps the dialog closed when its window is shown later; Qt would otherwise
    // show it along with the window's other children.
    hide();
    setFocusPolicy(Qt::ClickFocus);
    // No layout of the window manages the barrier, so it learns of a new window size only through
    // this filter.
    parentWidget()->installEventFilter(this);

    m_card = new QWidget(this);
    m_card->setObjectName(QStringLiteral("dialogCard"));
    m_card->setAttribute(Qt::WA_StyledBackground);
    // A press on the card itself must not reach the barrier behind it.
    m_card->setAttribute(Qt::WA_NoMousePropagation);

    // The actions sit closer to the card's edge than the content does.
    auto *layout = new QVBoxLayout(m_card);
    // The content column adds 16 on the right, which puts it 24 from both sides (8 + 16 on the
    // right), while the buttons end 8 from the edge.
    layout->setContentsMargins(24, 24, 8, 8);
    layout->setSpacing(16);
    auto *content = new QVBoxLayout;
    content->setContentsMargins(0, 0, 16, 0);
    content->setSpacing(16);
    layout->addLayout(content, 1);
    m_content = content;

    m_icon = new QLabel(m_card);
    m_icon->setAlignment(Qt::AlignHCenter);
    // A hidden widget takes neither room nor spacing in a layout, so a dialog without an icon has
    // no gap at the top.
    m_icon->hide();
    content->addWidget(m_icon);

    m_title = new QLabel(m_card);
    m_title->setObjectName(QStringLiteral("dialogTitle"));
    // Keeps a title with characters such as < from being read as rich text.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    m_title->hide();
    content->addWidget(m_title);

    m_scroll = new FittingScrollArea(m_card);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    // The body takes the width of the viewport, so its labels wrap and no horizontal scroll bar is
    // needed.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_body = new QWidget;
    // Changed content in the body's layout posts a LayoutRequest to it; the filter answers by
    // placing the card again.
    m_body->installEventFilter(this);
    m_scroll->setWidget(m_body);
    // The scroll area fills its widget's background; the card shows through.
    m_body->setAutoFillBackground(false);
    content->addWidget(m_scroll, 1);

    m_buttons = new QHBoxLayout;
    m_buttons->setSpacing(8);
    // The stretch comes first and pushes the buttons to the right, in the order they are added.
    m_buttons->addStretch(1);
    layout->addLayout(m_buttons);
}

void OverlayDialog::setIcon(QStringView iconName)
{
    // The pixmap is drawn once in the present text colour; after a change of palette the icon has
    // to be set again.
    const QIcon icon = themedIcon(iconName, palette().color(QPalette::WindowText));
    m_icon->setPixmap(icon.pixmap(QSize(24, 24)));
    m_icon->show();
}

void OverlayDialog::setTitle(const QString &title, Qt::Alignment alignment)
{
    m_title->setText(title);
    m_title->setAlignment(alignment);
    m_title->setVisible(!title.isEmpty());
    placeCard();
}

QString OverlayDialog::title() const
{
    return m_title->text();
}

void OverlayDialog::setFooter(QWidget *footer)
{
    // The card owns the footer from here on and deletes it with the dialog.
    footer->setParent(m_card);
    m_content->addWidget(footer);
    // A footer that grows or shows moves the card's size.
    m_card->installEventFilter(this);
    placeCard();
}

QPushButton *OverlayDialog::addButton(const QString &text)
{
    auto *button = makeTextButton(text, m_card);
    m_buttons->addWidget(button);
    return button;
}

QPushButton *OverlayDialog::addCancelButton(const QString &text)
{
    auto *button = addButton(text);
    connect(button, &QPushButton::clicked, this, &OverlayDialog::reject);
    // Replaces an escape button set earlier; a later setEscapeButton replaces this one.
    m_escapeButton = button;
    return button;
}

void OverlayDialog::setDefaultButton(QPushButton *button)
{
    m_defaultButton = button;
}

void OverlayDialog::setEscapeButton(QAbstractButton *button)
{
    m_escapeButton = button;
}

void OverlayDialog::setInitialFocus(QWidget *widget)
{
    m_initialFocus = widget;
}

void OverlayDialog::setFillsWindow(bool fills)
{
    m_fillsWindow = fills;
    placeCard();
}

void OverlayDialog::open()
{
    if (m_open)
        return;
    // Set before the geometry changes, because placeCard returns at once while this is false.
    m_open = true;
    // An unused body would still cost a row and its spacing. The body's layout must therefore be
    // set before open.
    m_scroll->setVisible(m_body->layout() != nullptr);
    setGeometry(parentWidget()->rect());
    raise();
    show();
    // Showing applies the style to the children, which can change the size the card asks for, so
    // it is placed once more.
    placeCard();
    if (m_initialFocus) {
        m_initialFocus->setFocus(Qt::PopupFocusReason);
        return;
    }
    // Focus goes to the first field or button, so typing lands in the dialog.
    const auto widgets = m_card->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        // StrongFocus contains the TabFocus bit and matches too. The scroll area has NoFocus and
        // is passed over in favour of what it holds.
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->isVisibleTo(m_card)) {
            widget->setFocus(Qt::PopupFocusReason);
            return;
        }
    }
    // With nothing to focus in the card, the dialog takes the focus itself so that Escape still
    // reaches it.
    setFocus(Qt::PopupFocusReason);
}

void OverlayDialog::done(int result)
{
    if (!m_open)
        return;
    // Cleared before the signal, so a slot sees the dialog as closed and a second call to done has
    // no effect.
    m_open = false;
    hide();
    Q_EMIT finished(result);
    // The call often comes from the click of a button inside this dialog, which must live until
    // its signal has returned.
    deleteLater();
}

bool OverlayDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    else if ((watched == m_body || watched == m_card) && event->type() == QEvent::LayoutRequest)
        placeCard();
    // The base class returns false, so the watched widgets still handle their events themselves.
    return QWidget::eventFilter(watched, event);
}

void OverlayDialog::placeCard()
{
    if (!m_open)
        return;
    const QRect area = rect();
    if (m_fillsWindow) {
        m_card->setGeometry(area.adjusted(kFillMargin, kFillMargin, -kFillMargin, -kFillMargin));
        return;
    }
    const QSize wanted = m_card->sizeHint();
    const int maxWidth = qMax(0, area.width() - 2 * kHorizontalInset);
    const int maxHeight = qMax(0, area.height() - 2 * kVerticalInset);
    // The minimum is applied first and the window's limit last: in a window 300 wide, maxWidth is
    // 300 - 80 = 220 and the card gets 220, not 280.
    const int w = qMin(qMax(wanted.width(), kMinimumWidth), maxWidth);
    // Wrapped labels make the height depend on the width just chosen; heightForWidth is -1 when
    // the layout has no such dependency. A card cut to maxHeight squeezes the scroll area, which
    // then scrolls.
    const int h = qMin(m_card->heightForWidth(w) > 0 ? m_card->heightForWidth(w) : wanted.height(),
                       maxHeight);
    m_card->setGeometry((area.width() - w) / 2, (area.height() - h) / 2, w, h);
}

void OverlayDialog::resizeEvent(QResizeEvent *event)
{
    placeCard();
    QWidget::resizeEvent(event);
}

void OverlayDialog::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), QColor::fromRgba(Theme::kBarrierColor));
}

void OverlayDialog::mousePressEvent(QMouseEvent *event)
{
    // Accepted even when the click closes nothing, so that it does not pass on to the window.
    event->accept();
    if (m_outsideClick == OutsideClick::closes)
        reject();
}

void OverlayDialog::keyPressEvent(QKeyEvent *event)
{
    // Keys without a meaning here are accepted as well, or they would travel on to the window
    // under the dialog.
    event->accept();
    switch (event->key()) {
    case Qt::Key_Escape:
        // An escape button takes precedence over the outside click: while it is disabled, Escape
        // does nothing, even in a dialog that a click outside closes.
        if (m_escapeButton) {
            if (m_escapeButton->isEnabled())
                m_escapeButton->click();
        } else if (m_outsideClick == OutsideClick::closes) {
            reject();
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // Enter on a focused CANCEL must cancel: the default button answers
        // only when no other button holds the focus.
        // A check box is toggled by Space; Enter there still confirms.
        auto *focused = qobject_cast<QAbstractButton *>(focusWidget());
        // A focused text field fails the cast above, so Return in it presses the default button.
        const bool onButton = focused && isAncestorOf(focused) && !focused->inherits("QCheckBox");
        QAbstractButton *pressed = onButton ? focused : m_defaultButton;
        if (pressed && pressed->isEnabled())
            pressed->click();
        break;
    }
    default:
        break;
    }
}
