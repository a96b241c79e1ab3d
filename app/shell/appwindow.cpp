/*
 * Hosts the application's pages in a stack below an app bar and a banner area, all inside one
 * frame widget. The current page supplies the title and actions, and an event filter on it keeps
 * the bar in step. Dialogs laid over the window are siblings of the frame: the topmost shown layer
 * is enabled and the others disabled, which makes it modal without a window of its own. Going back
 * first asks the page through a close event, then pops it and gives the focus to the page below.
 */
#include "appwindow.h"

#include "bannerqueue.h"
#include "icons.h"

#include <QAction>
#include <QChildEvent>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kAppBarHeight = 56;
constexpr int kAppBarIconSize = 24;

} // namespace

AppWindow::AppWindow(QWidget *parent) : QWidget(parent)
{
    // Creating the frame already triggers childEvent, which puts the event filter on it. That is
    // why the handlers check for members that are not set yet.
    m_frame = new QWidget(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_frame);

    auto *column = new QVBoxLayout(m_frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_appBar = new QWidget(m_frame);
    m_appBar->setObjectName(QStringLiteral("appBar"));
    m_appBar->setAttribute(Qt::WA_StyledBackground);
    m_appBar->setFixedHeight(kAppBarHeight);
    auto *bar = new QHBoxLayout(m_appBar);
    bar->setContentsMargins(8, 0, 8, 0);
    bar->setSpacing(4);

    // Read once, so the palette must be in place before the window is built. AppRoot applies its
    // theme in its constructor, ahead of buildWindow.
    const QColor foreground = palette().color(QPalette::WindowText);
    m_back = new QToolButton(m_appBar);
    m_back->setObjectName(QStringLiteral("backButton"));
    m_back->setIcon(themedIcon(u"arrow_back", foreground));
    m_back->setIconSize(QSize(kAppBarIconSize, kAppBarIconSize));
    m_back->setFocusPolicy(Qt::StrongFocus);
    m_back->hide();
    connect(m_back, &QToolButton::clicked, this, &AppWindow::goBack);
    bar->addWidget(m_back);

    m_title = new QLabel(m_appBar);
    m_title->setObjectName(QStringLiteral("appBarTitle"));
    // Page titles are shown literally; characters such as "<" are not taken as markup.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setContentsMargins(8, 0, 0, 0);
    bar->addWidget(m_title, 1);

    m_actions = new QHBoxLayout;
    m_actions->setSpacing(4);
    bar->addLayout(m_actions);
    column->addWidget(m_appBar);

    m_banners = new BannerQueue(m_frame);
    column->addWidget(m_banners);

    m_pages = new QStackedWidget(m_frame);
    column->addWidget(m_pages, 1);

    // Escape goes back from a device page, as the back button does. It is
    // switched off while a dialog lies on top, so the dialog gets Escape.
    m_backShortcut = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    m_backShortcut->setContext(Qt::WindowShortcut);
    m_backShortcut->setEnabled(false);
    connect(m_backShortcut, &QShortcut::activated, this, &AppWindow::goBack);

    retranslate();
}

namespace {

// The first widget of the page that Tab would reach, in the focus chain's
// order, which is the page's reading order.
QWidget *firstTabStop(QWidget *page)
{
    // The focus chain is a ring through the whole window, so widgets outside the page are skipped
    // and the walk ends on returning to the page. The policy is tested as a bit: StrongFocus
    // contains TabFocus and passes, ClickFocus does not.
    for (QWidget *w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain()) {
        if (page->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled()
            && w->isVisibleTo(page))
            return w;
    }
    return nullptr;
}

// A page takes the keyboard where the user left it, or at its first field
// or entry, so that a keyboard user can go on at once.
void focusPage(QWidget *page)
{
    page->ensurePolished(); // pages settle their Tab order when polished
    // This is the child that last had the focus within the page, even if the focus is elsewhere
    // now. While a dialog keeps the frame disabled, nothing in the page qualifies and the focus is
    // left alone.
    QWidget *target = page->focusWidget();
    if (!target || !target->isVisibleTo(page) || !target->isEnabled())
        target = firstTabStop(page);
    if (target)
        target->setFocus(Qt::OtherFocusReason);
}

} // namespace

AppWindow::~AppWindow() = default;

void AppWindow::setHomePage(QWidget *page)
{
    // removeWidget neither deletes the page nor releases it from its parent, hence the explicit
    // deletion. It is deferred so that a page whose own signal led here can finish its handler.
    while (m_pages->count() > 0) {
        QWidget *old = m_pages->widget(0);
        m_pages->removeWidget(old);
        old->deleteLater();
    }
    showPage(page);
}

void AppWindow::pushPage(QWidget *page)
{
    showPage(page);
}

// Takes a non-null page, which the stack then owns. The filter moves from the old page to the new
// one, and the page must be current before rebuildAppBar, which reads title and actions from
// currentPage().
void AppWindow::showPage(QWidget *page)
{
    if (QWidget *current = currentPage())
        current->removeEventFilter(this);
    m_pages->addWidget(page);
    m_pages->setCurrentWidget(page);
    page->installEventFilter(this);
    rebuildAppBar();
    m_banners->setShownDevice(page->property(kPageDeviceProperty).toString());
    focusPage(page);
    Q_EMIT currentPageChanged(page);
}

void AppWindow::popPage()
{
    // The home page is never popped.
    if (m_pages->count() <= 1)
        return;
    QWidget *top = currentPage();
    top->removeEventFilter(this);
    m_pages->removeWidget(top);
    top->deleteLater();
    // Removing the last page of the stack has made the one before it current. From here the steps
    // mirror showPage, without adding anything.
    QWidget *below = currentPage();
    below->installEventFilter(this);
    rebuildAppBar();
    m_banners->setShownDevice(below->property(kPageDeviceProperty).toString());
    focusPage(below);
    Q_EMIT currentPageChanged(below);
}

void AppWindow::closeEvent(QCloseEvent *event)
{
    // Without a guard the window closes; with one, its return value decides.
    event->setAccepted(!m_closeGuard || m_closeGuard());
}

void AppWindow::goBack()
{
    QWidget *top = currentPage();
    if (m_pages->count() <= 1 || !top)
        return;
    // The event starts out accepted and is only delivered, so nothing is hidden or closed by it. A
    // page stays open by ignoring it. popPage called directly does not ask.
    QCloseEvent leaving;
    QCoreApplication::sendEvent(top, &leaving);
    if (leaving.isAccepted())
        popPage();
}

QWidget *AppWindow::currentPage() const
{
    return m_pages->currentWidget();
}

int AppWindow::pageCount() const
{
    return m_pages->count();
}

void AppWindow::rebuildAppBar()
{
    // The buttons are the window's, the actions remain the page's, so rebuilding discards nothing
    // of the page.
    qDeleteAll(m_actionButtons);
    m_actionButtons.clear();
    QWidget *page = currentPage();
    m_back->setVisible(m_pages->count() > 1);
    updateBackShortcut();
    m_title->setText(page ? page->windowTitle() : QString());
    if (!page)
        return;
    const auto actions = page->actions();
    // The app bar is read before the page: its buttons come first in the
    // Tab order, after the back button, whenever they were made.
    QWidget *previous = m_back;
    for (QAction *action : actions) {
        auto *button = new QToolButton(m_appBar);
        button->setDefaultAction(action);
        button->setIconSize(QSize(kAppBarIconSize, kAppBarIconSize));
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setFocusPolicy(Qt::StrongFocus);
        // The buttons show icons alone, so the tooltip provides the name a screen reader
        // announces.
        button->setAccessibleName(action->toolTip());
        if (action->menu())
            button->setPopupMode(QToolButton::InstantPopup);
        m_actions->addWidget(button);
        m_actionButtons.append(button);
        QWidget::setTabOrder(previous, button);
        previous = button;
    }
}

void AppWindow::childEvent(QChildEvent *event)
{
    if (event->added() && event->child()->isWidgetType())
        event->child()->installEventFilter(this);
    // The child has already left children() by now, so updateModality finds the layer beneath it.
    // The removed child itself is not touched, as it may be half destroyed.
    if (event->removed() && m_pages)
        updateModality();
    QWidget::childEvent(event);
}

// Observes and passes events on. Events of the current page update the app bar; those of the
// window's direct children may change which layer is on top.
bool AppWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_pages) // still being built
        return QWidget::eventFilter(watched, event);
    if (watched == currentPage()) {
        switch (event->type()) {
        case QEvent::WindowTitleChange:
            m_title->setText(currentPage()->windowTitle());
            break;
        case QEvent::ActionAdded:
        case QEvent::ActionRemoved:
            rebuildAppBar();
            break;
        case QEvent::ActionChanged:
            // A tooltip in another language names the button anew.
            for (QToolButton *button : std::as_const(m_actionButtons))
                button->setAccessibleName(button->defaultAction()->toolTip());
            break;
        default:
            break;
        }
    } else if (watched->parent() == this) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ZOrderChange:
            updateModality();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Qt keeps children() in stacking order, so the last one not hidden is on top. With dialog A over
// the frame and B over A, only B is enabled; closing B enables A, and closing A the frame.
// AppRoot::deviceWorkInProgress relies on this through the main screen's isEnabled().
void AppWindow::updateModality()
{
    QList<QWidget *> layers;
    QWidget *top = nullptr;
    for (QObject *child : children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        if (!widget || widget->isWindow())
            continue;
        layers.append(widget);
        // isHidden() stays false for a layer that is invisible merely because the window is, so
        // hiding the window does not change the top layer.
        if (!widget->isHidden())
            top = widget;
    }
    if (top == m_topChild)
        return;
    // Saved before the loop below, since disabling a widget takes its focus away. A second dialog
    // over the first does not overwrite it, because the frame is no longer the previous top.
    if (m_topChild == m_frame)
        m_frameFocus = m_frame->focusWidget();
    m_topChild = top;
    updateBackShortcut();
    for (QWidget *layer : std::as_const(layers))
        layer->setEnabled(layer == top);
    // Must follow the loop: setFocus does nothing on a disabled widget.
    if (top == m_frame && m_frameFocus)
        m_frameFocus->setFocus(Qt::OtherFocusReason);
}

void AppWindow::updateBackShortcut()
{
    if (!m_backShortcut) // still being built
        return;
    // No recorded top layer counts as the frame being on top. Both conditions can change
    // separately, so rebuildAppBar and updateModality each call this.
    const bool frameOnTop = !m_topChild || m_topChild == m_frame;
    m_backShortcut->setEnabled(frameOnTop && m_pages->count() > 1);
}

void AppWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void AppWindow::retranslate()
{
    // Only the back button has texts of the window's own; title and action names follow the page
    // through eventFilter.
    m_back->setToolTip(tr("Back"));
    m_back->setAccessibleName(m_back->toolTip());
}
