/*
 * Shows devices as a scrolling list of painted rows under a filter field, and turns clicks and
 * keys into requests for a device's info or settings. States come in through showState; the view
 * answers a changed list by emitting filterChanged, and the filtered rows arrive in a later state,
 * possibly while the emit is still running. A serial number, raised for each state, tells an outer
 * call that it has been overtaken. Until the view is first shown it answers no state. Hover, focus
 * and keys pass through the view's event filter.
 */
#include "devicelistview.h"

#include "addressconflicts.h"
#include "devicelistmodel.h"
#include "floatingbutton.h"
#include "icons.h"

#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The filter field and the list sit inside this margin.
constexpr int kMargin = 10;
constexpr int kClearIconSize = 25;
constexpr int kSearchIconSize = 24;

// Compares the storage, not the devices, so the length of the list does not matter. Copies of a
// list share storage until one is changed, and m_answeredDevices holds such a copy, so its storage
// cannot be reused for another list meanwhile. Equal devices in separate storage count as a new
// list.
bool isSameList(const DeviceList &a, const DeviceList &b)
{
    return a.size() == b.size() && a.constData() == b.constData();
}

// The list under the floating refresh button: it scrolls on past its last
// row by the button's strip, and a row brought into view by the keyboard
// stops above that strip, so the button never hides a row's settings
// button from a user who has scrolled to it.
class DeviceListWidget : public QListView
{
public:
    using QListView::QListView;

    // The base class scrolls first, then the part of the row still inside the strip is added. With
    // a viewport of 600 and a strip of 80, a row whose bottom is at 559 moves on by 39, to 520. A
    // row taller than the free part is left alone, as its top would be pushed out of view.
    void scrollTo(const QModelIndex &index, ScrollHint hint) override
    {
        QListView::scrollTo(index, hint);
        const QRect row = visualRect(index);
        const int clearBottom = viewport()->height() - FloatingButton::kReservedHeight;
        if (row.isValid() && row.bottom() > clearBottom && row.height() <= clearBottom)
            verticalScrollBar()->setValue(verticalScrollBar()->value() + row.bottom() - clearBottom);
    }

protected:
    // The base class sets a range that ends at the last row, so the wider one has to follow it
    // each time. Content of 1000 in a viewport of 600 with a strip of 80 gives a range up to 480
    // instead of 400.
    void updateGeometries() override
    {
        QListView::updateGeometries();
        const int content = contentsSize().height();
        if (content == 0)
            return;
        verticalScrollBar()->setRange(
            0, qMax(0, content + FloatingButton::kReservedHeight - viewport()->height()));
    }
};

} // namespace

FilterField::FilterField(QWidget *parent) : QWidget(parent)
{
    const QColor iconColor = palette().color(QPalette::WindowText);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 0, 6);
    row->setSpacing(8);

    auto *search = new QLabel(this);
    search->setPixmap(
        themedIcon(u"search", iconColor).pixmap(QSize(kSearchIconSize, kSearchIconSize)));
    row->addWidget(search);

    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("filterEdit"));
    // The same word in both languages, not a catalogue text.
    m_edit->setPlaceholderText(QStringLiteral("Filter"));
    // The edit's own frame goes, as paintEvent draws a line under the whole row instead, in the 6
    // pixels left free by the bottom margin.
    m_edit->setStyleSheet(QStringLiteral("QLineEdit, QLineEdit:focus { border: none; }"));
    m_edit->installEventFilter(this);
    m_edit->setAccessibleName(QStringLiteral("Filter"));
    QFont font = m_edit->font();
    font.setPixelSize(16);
    m_edit->setFont(font);
    connect(m_edit, &QLineEdit::textEdited, this, &FilterField::textEdited);
    row->addWidget(m_edit, 1);

    m_clear = new QToolButton(this);
    m_clear->setObjectName(QStringLiteral("clearFilterButton"));
    m_clear->setIcon(themedIcon(u"close", iconColor));
    m_clear->setIconSize(QSize(kClearIconSize, kClearIconSize));
    m_clear->setFocusPolicy(Qt::NoFocus);
    // clear() changes the text without a textEdited from the edit, so the signal is sent by hand;
    // otherwise the list would stay filtered by the old text.
    connect(m_clear, &QToolButton::clicked, this, [this] {
        m_edit->clear();
        Q_EMIT textEdited(QString());
    });
    row->addWidget(m_clear);
}

QString FilterField::text() const
{
    return m_edit->text();
}

// The focus belongs to the edit, but the underline that depends on it is painted here, so both
// changes ask for a repaint. The event itself still reaches the edit.
bool FilterField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(watched, event);
}

// The underline of a Material text field: thin, or the accent when focused.
void FilterField::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const bool focused = m_edit->hasFocus();
    QColor line = palette().color(QPalette::WindowText);
    if (!focused)
        line.setAlphaF(line.alphaF() * 0.5f);
    const int thickness = focused ? 2 : 1;
    painter.fillRect(QRect(0, height() - thickness, width(), thickness),
                     focused ? palette().color(QPalette::Highlight) : line);
}

DeviceTileDelegate::DeviceTileDelegate(DeviceListModel *model, QObject *parent)
    : QStyledItemDelegate(parent), m_model(model)
{
}

void DeviceTileDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    const DevicePtr device = m_model->device(index.row());
    if (!device)
        return;
    const TileButton hovered = index == m_hoveredIndex ? m_hoveredButton : TileButton::none;
    if (option.state & QStyle::State_Selected) {
        // The keyboard's row: a light fill and the accent along its edge.
        painter->fillRect(option.rect, QColor(255, 255, 255, 20));
        painter->fillRect(QRect(option.rect.left(), option.rect.top(), 3, option.rect.height()),
                          option.palette.color(QPalette::Highlight));
    }
    // A silent device's settings would only time out: its row has none.
    const bool absent = m_model->isAbsent(*device);
    m_painter.paint(painter, option.rect, *device, option.palette, absent, hovered,
                    m_model->inConflict(*device), m_model->lastSeenText(*device));
}

QSize DeviceTileDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return {option.rect.width(), DeviceTilePainter::kRowHeight};
}

// The buttons are painted, not widgets, so a click is matched against their places in the row. It
// acts when the left button is released, and true tells the view that the event is used up; a spot
// outside the buttons returns false.
bool DeviceTileDelegate::editorEvent(QEvent *event, QAbstractItemModel *,
                                     const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const DevicePtr device = m_model->device(index.row());
    if (!device)
        return false;
    switch (DeviceTilePainter::buttonAt(option.rect, m_model->isAbsent(*device),
                                        mouse->position().toPoint())) {
    case TileButton::info:
        Q_EMIT infoClicked(device);
        return true;
    case TileButton::settings:
        Q_EMIT settingsClicked(device);
        return true;
    case TileButton::none:
        return false;
    }
    return false;
}

void DeviceTileDelegate::setButtonTexts(const QString &info, const QString &settings)
{
    m_infoText = info;
    m_settingsText = settings;
}

// Picks the tip by the place in the row: the conflict sign first, then the buttons. A tooltip
// event is answered with true even when there is no text, so the base class does not show the
// model's ToolTipRole, which would bring up the conflict text all over the row.
bool DeviceTileDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                   const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    QString text;
    const DevicePtr device = m_model->device(index.row());
    const bool absent = device && m_model->isAbsent(*device);
    if (device && m_model->inConflict(*device)
        && DeviceTilePainter::onConflictSign(option.rect, absent, event->pos())) {
        // The sign says which devices share the address.
        text = m_model->conflictText(*device);
    } else {
        switch (DeviceTilePainter::buttonAt(option.rect, absent, event->pos())) {
        case TileButton::info:
            text = m_infoText;
            break;
        case TileButton::settings:
            text = m_settingsText;
            break;
        case TileButton::none:
            break;
        }
    }
    if (text.isEmpty()) {
        QToolTip::hideText();
        return true;
    }
    QToolTip::showText(event->globalPos(), text, view);
    return true;
}

void DeviceTileDelegate::setHovered(const QModelIndex &index, TileButton button)
{
    m_hoveredIndex = index;
    m_hoveredButton = index.isValid() ? button : TileButton::none;
}

DeviceListView::DeviceListView(QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kMargin, kMargin, kMargin, 0);
    column->setSpacing(kMargin);

    m_filter = new FilterField(this);
    connect(m_filter, &FilterField::textEdited, this, &DeviceListView::filterChanged);
    m_filter->lineEdit()->installEventFilter(this);
    column->addWidget(m_filter);

    m_model = new DeviceListModel(this);
    m_delegate = new DeviceTileDelegate(m_model, this);
    connect(m_delegate, &DeviceTileDelegate::infoClicked, this, &DeviceListView::infoRequested);
    connect(m_delegate, &DeviceTileDelegate::settingsClicked, this,
            &DeviceListView::settingsRequested);

    m_list = new DeviceListWidget(this);
    m_list->setObjectName(QStringLiteral("deviceList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    // Every row has the same height, so the view never measures thousands.
    m_list->setUniformItemSizes(true);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setFocusPolicy(Qt::StrongFocus);
    m_list->installEventFilter(this);
    m_list->setFrameShape(QFrame::NoFrame);
    // Scroll values are pixels in this mode, which DeviceListWidget counts on when it adds its
    // strip to the range; per item, they would count rows.
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->verticalScrollBar()->setSingleStep(24);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->viewport()->setMouseTracking(true);
    m_list->viewport()->installEventFilter(this);
    column->addWidget(m_list, 1);
    // The view gets its selection model for these rows in setModel, so the connection has to come
    // after that call.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { Q_EMIT selectionCountChanged(m_list->selectionModel()->selectedRows().size()); });

    // Over the list's empty area; clicks go through to the list.
    m_emptyState = new QWidget(m_list->viewport());
    m_emptyState->setObjectName(QStringLiteral("emptyListState"));
    m_emptyState->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *empty = new QVBoxLayout(m_emptyState);
    empty->setContentsMargins(24, 48, 24, 24);
    empty->setSpacing(8);
    m_emptyTitle = new QLabel(m_emptyState);
    m_emptyTitle->setObjectName(QStringLiteral("emptyListTitle"));
    // The filter's text is the user's, shown as typed.
    m_emptyTitle->setTextFormat(Qt::PlainText);
    m_emptyTitle->setWordWrap(true);
    m_emptyTitle->setAlignment(Qt::AlignHCenter);
    QFont title = m_emptyTitle->font();
    title.setPixelSize(20);
    title.setWeight(QFont::Medium);
    m_emptyTitle->setFont(title);
    m_emptyHint = new QLabel(m_emptyState);
    m_emptyHint->setObjectName(QStringLiteral("emptyListHint"));
    m_emptyHint->setTextFormat(Qt::PlainText);
    m_emptyHint->setWordWrap(true);
    m_emptyHint->setAlignment(Qt::AlignHCenter);
    QFont hint = m_emptyHint->font();
    hint.setPixelSize(14);
    m_emptyHint->setFont(hint);
    // A little set back from the title, as a list row's subtitle is.
    QPalette dimmed = m_emptyHint->palette();
    QColor text = dimmed.color(QPalette::WindowText);
    text.setAlphaF(text.alphaF() * 0.75f);
    dimmed.setColor(QPalette::WindowText, text);
    m_emptyHint->setPalette(dimmed);
    empty->addWidget(m_emptyTitle);
    empty->addWidget(m_emptyHint);
    empty->addStretch(1);
    m_emptyState->hide();
}

void DeviceListView::setEmptyTexts(EmptyListTexts texts)
{
    m_emptyTexts = std::move(texts);
    updateEmptyState();
}

// Chooses between two messages while no row is shown. Devices present but all filtered out by the
// text abc give the no-match title made from abc; no devices at all give the other title, once the
// status is upToDate. Otherwise, as with an empty list during a scan, both texts stay empty and
// the overlay is hidden.
void DeviceListView::updateEmptyState()
{
    QString title;
    QString hint;
    if (m_model->rowCount() == 0 && m_state.kind != DeviceListStateKind::DeviceListInitial) {
        const QString filter = m_filter->text();
        if (!m_state.devices.isEmpty() && !filter.isEmpty()) {
            title = m_emptyTexts.noMatch ? m_emptyTexts.noMatch(filter) : QString();
            hint = m_emptyTexts.noMatchHint;
        } else if (m_state.devices.isEmpty() && m_state.status == DeviceListStatus::upToDate) {
            // While a scan runs the refresh button shows it; this is its end.
            title = m_emptyTexts.noDevices;
            hint = m_emptyTexts.noDevicesHint;
        }
    }
    m_emptyTitle->setText(title);
    m_emptyHint->setText(hint);
    m_emptyState->setGeometry(m_list->viewport()->rect());
    m_emptyState->setVisible(!title.isEmpty());
}

// Sets the marks first, then answers the state, then shows its rows. Answering may emit
// filterChanged, and a receiver that filters at once can call back into this method. Say the outer
// call has serial 7: the inner one makes it 8 and shows its rows, and the outer one then leaves,
// as its own rows would put the older list back.
void DeviceListView::showState(const DeviceListState &state)
{
    const quint64 serial = ++m_stateSerial;
    m_state = state;
    // Against the whole list: a device hidden by the filter still holds its
    // address.
    // A silent device holds no address any more.
    m_model->setConflicts(findAddressConflicts(answeringDevices(state)));
    m_model->setAbsent(state.absentLastSeen);
    if (m_built) {
        answer(state);
        // The answer was handled at once and a newer state is already shown.
        if (serial != m_stateSerial)
            return;
    }
    m_model->setDevices(state.filteredDevices);
    updateEmptyState();
}

// The first show catches up with the state stored so far, since showState answers nothing before
// it. Later shows ask for nothing again.
void DeviceListView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_built)
        return;
    m_built = true;
    const quint64 serial = ++m_stateSerial;
    // A copy, because answering can bring in a new state that overwrites m_state while this one is
    // still in use.
    const DeviceListState state = m_state;
    answer(state);
    if (serial == m_stateSerial)
        m_model->setDevices(state.filteredDevices);
    updateEmptyState();
}

// Asks for what the state still lacks: a scan in the initial state, or a filtering when the list
// or the typed text differs from what was last answered. A state that comes back with the same
// list and text is not answered again, which ends the exchange.
void DeviceListView::answer(const DeviceListState &state)
{
    switch (state.kind) {
    case DeviceListStateKind::DeviceListInitial:
        Q_EMIT scanRequested();
        break;
    case DeviceListStateKind::DeviceListState: {
        const QString text = m_filter->text();
        if (isSameList(state.devices, m_answeredDevices) && state.filterText == text)
            break;
        // A running scan delivers its lists in bursts (a batch of answers,
        // a round of address reads coming back), dozens within one turn of
        // the event loop. Filtering and laying out each one would hold the
        // window for the whole burst; the newest of the turn is enough.
        if (state.status == DeviceListStatus::loading) {
            answerLater();
            break;
        }
        // Noted before the signal, not after: a receiver that answers at once re-enters here and
        // must find the list already marked, or the two could call each other without end.
        m_answeredDevices = state.devices;
        Q_EMIT filterChanged(text);
        break;
    }
    case DeviceListStateKind::SpecificValuesLoaded:
    case DeviceListStateKind::SpecificValuesFailed:
    case DeviceListStateKind::ConfigurationLoaded:
    case DeviceListStateKind::ConfigurationFailed:
        break;
    }
}

// Queues at most one call at a time. Thirty loading states within one turn make one filterChanged,
// for the thirtieth list, because answerPending reads m_state when it runs.
void DeviceListView::answerLater()
{
    if (m_answerPending)
        return;
    m_answerPending = true;
    QMetaObject::invokeMethod(this, &DeviceListView::answerPending, Qt::QueuedConnection);
}

void DeviceListView::answerPending()
{
    // Cleared before the signal, so that a loading state arriving from within it can queue the
    // next call.
    m_answerPending = false;
    // The state may have moved on since the call was queued: another kind, or a finished scan
    // whose list was answered directly, leaves nothing to do.
    const QString text = m_filter->text();
    if (m_state.kind != DeviceListStateKind::DeviceListState
        || (isSameList(m_state.devices, m_answeredDevices) && m_state.filterText == text)) {
        return;
    }
    m_answeredDevices = m_state.devices;
    Q_EMIT filterChanged(text);
}

void DeviceListView::setButtonTexts(const QString &info, const QString &settings)
{
    m_delegate->setButtonTexts(info, settings);
}

DevicePtr DeviceListView::selectedDevice() const
{
    const QModelIndex current = m_list->currentIndex();
    return current.isValid() ? m_model->device(current.row()) : nullptr;
}

// selectedRows promises no order, so the rows are sorted: rows picked as 5, 2, 9 come back as 2,
// 5, 9, the order on screen. Without a selection the result is empty.
DeviceList DeviceListView::selectedDevices() const
{
    QModelIndexList rows = m_list->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    DeviceList devices;
    for (const QModelIndex &row : rows) {
        if (DevicePtr device = m_model->device(row.row()))
            devices.append(std::move(device));
    }
    return devices;
}

// Handles the keys that stand in for a row's buttons. True keeps the list from acting on them too,
// even where nothing is emitted, as for Enter on an absent device; info stays available for such a
// device.
bool DeviceListView::listKeyPressed(QKeyEvent *event)
{
    // Ctrl, Alt and the like leave the key to the list, so Ctrl+A still selects all. The keypad's
    // Enter carries KeypadModifier and has to pass.
    if (event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier))
        return false;
    const DevicePtr device = selectedDevice();
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (device && !m_model->isAbsent(*device))
            Q_EMIT settingsRequested(device);
        return true;
    case Qt::Key_Space:
    case Qt::Key_I:
        if (device)
            Q_EMIT infoRequested(device);
        return true;
    default:
        return false;
    }
}

void DeviceListView::selectFirstRow()
{
    if (m_list->currentIndex().isValid() || m_model->rowCount() == 0)
        return;
    // The first row in view: the list stays where the user scrolled it.
    const QModelIndex top = m_list->indexAt(QPoint(0, 0));
    m_list->setCurrentIndex(top.isValid() ? top : m_model->index(0, 0));
}

bool DeviceListView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list) {
        if (event->type() == QEvent::KeyPress)
            return listKeyPressed(static_cast<QKeyEvent *>(event));
        // Coming to the list by keyboard shows where it is at once. A click
        // selects nothing: it is on one of a row's buttons or on nothing.
        if (event->type() == QEvent::FocusIn
            && static_cast<QFocusEvent *>(event)->reason() != Qt::MouseFocusReason)
            selectFirstRow();
        return QWidget::eventFilter(watched, event);
    }
    if (watched == m_filter->lineEdit() && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Down) {
        // The reason matters: anything but a mouse reason makes the FocusIn branch above select a
        // row, so Down lands on one.
        m_list->setFocus(Qt::TabFocusReason);
        return true;
    }
    if (watched != m_list->viewport())
        return QWidget::eventFilter(watched, event);
    // The message is a bare child of the viewport with no layout to size it, so it has to follow
    // by hand.
    if (event->type() == QEvent::Resize)
        m_emptyState->setGeometry(m_list->viewport()->rect());
    if (event->type() == QEvent::MouseMove || event->type() == QEvent::Leave) {
        QModelIndex index;
        TileButton button = TileButton::none;
        if (event->type() == QEvent::MouseMove) {
            const QPoint pos = static_cast<QMouseEvent *>(event)->position().toPoint();
            index = m_list->indexAt(pos);
            if (index.isValid())
                button = DeviceTilePainter::buttonAt(m_list->visualRect(index), false, pos);
        }
        // Read before it is replaced: the row the mouse left needs a repaint as well, or its
        // button would stay highlighted. On Leave the new index is invalid and just the old row is
        // redrawn.
        const QModelIndex before = m_delegate->hoveredIndex();
        m_delegate->setHovered(button == TileButton::none ? QModelIndex() : index, button);
        m_list->viewport()->setCursor(button == TileButton::none ? Qt::ArrowCursor
                                                                 : Qt::PointingHandCursor);
        if (before.isValid())
            m_list->update(before);
        if (index.isValid())
            m_list->update(index);
    }
    return QWidget::eventFilter(watched, event);
}
