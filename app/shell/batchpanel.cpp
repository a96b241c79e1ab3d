/*
 * Shows the progress of a batch as one row per device, and asks before work in progress is left.
 * The page follows the controller's signals: showState() builds the rows and sets title, summary
 * and stop button, while showItem() updates a single row. Leaving goes through
 * mayLeaveDuringBatch(), which answers at once when nothing runs and otherwise opens a dialog and
 * calls back later. The page's closeEvent() turns that callback into a second attempt to go back,
 * which m_leaving lets through.
 */
#include "batchpanel.h"

#include "appwindow.h"
#include "batchtexts.h"
#include "messagecatalogue.h"
#include "overlaydialog.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

enum Column
{
    deviceColumn,
    progressColumn,
    statusColumn
};

// One question at a time, whichever asked it: the window or the page.
QPointer<OverlayDialog> &openQuestion()
{
    // The pointer turns null by itself when the dialog is deleted, which allows the next question.
    static QPointer<OverlayDialog> question;
    return question;
}

} // namespace

// True means the caller may leave now and the function is not called. False means stay: the
// function runs later if the user agrees, and not at all if they decline. When a question is
// already open, the new function is dropped and the answer serves the first caller.
bool mayLeaveDuringBatch(QWidget *context, const MessageCatalogue &catalogue,
                         BatchController &batch, std::function<void()> leave)
{
    if (!batch.isRunning())
        return true;
    if (openQuestion())
        return false;
    auto *dialog = new OverlayDialog(context, OverlayDialog::OutsideClick::closes);
    dialog->setObjectName(QStringLiteral("closeDuringWorkDialog"));
    dialog->setTitle(catalogue.closeDuringWork());
    // Staying is what Enter does: a slip never stops an upload.
    QPushButton *stay = dialog->addCancelButton(catalogue.cancelButton());
    stay->setObjectName(QStringLiteral("cancelButton"));
    dialog->setDefaultButton(stay);
    QPushButton *close = dialog->addButton(catalogue.closeAnywayButton());
    close->setObjectName(QStringLiteral("closeAnywayButton"));
    QObject::connect(close, &QPushButton::clicked, dialog, &OverlayDialog::accept);
    const QPointer<BatchController> alive(&batch);
    QObject::connect(dialog, &OverlayDialog::finished, dialog, [alive, leave](int result) {
        if (result != OverlayDialog::Accepted || !alive)
            return;
        // The batch may have ended while the question was open; its finished signal has then
        // passed and waiting for it would hang the leave.
        if (!alive->isRunning()) {
            leave();
            return;
        }
        // After the requests in flight: a device is never cut off in the
        // middle of an exchange.
        QObject::connect(alive, &BatchController::finished, alive,
                         [leave](const QList<BatchItem> &) { leave(); },
                         Qt::SingleShotConnection);
        // Stopped only after the connection is made, so that a finished signal sent from within
        // stop() is not missed.
        alive->stop();
    });
    openQuestion() = dialog;
    dialog->open();
    return false;
}

BatchPanel::BatchPanel(BatchController &batch, const MessageCatalogue &catalogue, QWidget *parent)
    : QWidget(parent), m_batch(batch), m_catalogue(catalogue)
{
    setObjectName(QStringLiteral("batchPanel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("batchSummary"));
    m_summary->setWordWrap(true);
    column->addWidget(m_summary);

    m_items = new QTreeWidget(this);
    m_items->setObjectName(QStringLiteral("batchItems"));
    m_items->setColumnCount(3);
    m_items->setHeaderHidden(true);
    m_items->setRootIsDecorated(false);
    m_items->setSelectionMode(QAbstractItemView::NoSelection);
    m_items->setUniformRowHeights(true);
    m_items->header()->setStretchLastSection(true);
    m_items->header()->setSectionResizeMode(deviceColumn, QHeaderView::ResizeToContents);
    m_items->header()->setSectionResizeMode(progressColumn, QHeaderView::Fixed);
    m_items->header()->resizeSection(progressColumn, 160);
    column->addWidget(m_items, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_stop = new QPushButton(catalogue.stopButton(), this);
    m_stop->setObjectName(QStringLiteral("batchStopButton"));
    connect(m_stop, &QPushButton::clicked, &m_batch, &BatchController::stop);
    buttons->addWidget(m_stop);
    column->addLayout(buttons);

    connect(&m_batch, &BatchController::stateChanged, this, &BatchPanel::showState);
    connect(&m_batch, &BatchController::itemChanged, this, &BatchPanel::showItem);
    // The signals report only later changes, so the state at opening has to be read once by hand.
    showState(m_batch.state());
}

void BatchPanel::showState(const BatchState &state)
{
    const qsizetype count = state.items.size();
    setWindowTitle(state.kind == BatchKind::firmware ? m_catalogue.batchFirmwareTitle(count)
                                                     : m_catalogue.batchRestartTitle(count));
    // Rows are built when their number differs from the state's, which includes the first call;
    // otherwise they are kept and updated in place, row i standing for item i.
    if (m_items->topLevelItemCount() != count) {
        m_items->clear();
        for (const BatchItem &item : state.items) {
            auto *row = new QTreeWidgetItem(m_items);
            row->setText(deviceColumn, item.serialNumber + QStringLiteral("  ") + item.deviceType);
            auto *bar = new QProgressBar(m_items);
            bar->setRange(0, 100);
            bar->setTextVisible(false);
            bar->setVisible(state.kind == BatchKind::firmware);
            m_items->setItemWidget(row, progressColumn, bar);
        }
    }
    for (qsizetype i = 0; i < count; ++i)
        showItem(state, i);
    m_stop->setVisible(state.running);
    m_stop->setEnabled(!state.stopping);
    // Stopping is tested first because the batch can still be running while its last requests
    // finish.
    if (state.stopping) {
        m_summary->setText(m_catalogue.batchStopping());
    } else if (!state.running) {
        const qsizetype succeeded = state.count(BatchItemStatus::succeeded);
        const qsizetype failed = state.count(BatchItemStatus::failed);
        // The third number is whatever neither succeeded nor failed: of 10 devices with 7
        // succeeded and 2 failed, it is 1.
        m_summary->setText(m_catalogue.batchSummary(succeeded, failed, count - succeeded - failed));
    } else {
        m_summary->clear();
    }
}

void BatchPanel::showItem(const BatchState &state, qsizetype index)
{
    // topLevelItem() gives null for an index without a row, so a change reported for an item not
    // yet listed is ignored.
    QTreeWidgetItem *row = m_items->topLevelItem(int(index));
    if (!row || index >= state.items.size())
        return;
    const BatchItem &item = state.items[index];
    row->setText(statusColumn, batchItemText(state.kind, item, m_catalogue));
    if (auto *bar = qobject_cast<QProgressBar *>(m_items->itemWidget(row, progressColumn))) {
        // Success fills the bar whatever the last step reported. A negative progress leaves it
        // where it was, so a failed device can keep the point it reached.
        if (item.status == BatchItemStatus::succeeded)
            bar->setValue(100);
        else if (item.step.progress >= 0)
            bar->setValue(item.step.progress);
    }
}

QString BatchPanel::statusOf(const QString &serialNumber) const
{
    for (int i = 0; i < m_items->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = m_items->topLevelItem(i);
        // The two spaces that follow the serial number in the row are part of the match, so 12
        // does not find the row of 123.
        if (row->text(deviceColumn).startsWith(serialNumber + QStringLiteral("  ")))
            return row->text(statusColumn);
    }
    return {};
}

void BatchPanel::closeEvent(QCloseEvent *event)
{
    // The user has already agreed, so the close event that goBack() sends is accepted without
    // asking the batch again.
    if (m_leaving) {
        event->accept();
        return;
    }
    // The callback may come only when the batch has finished, and the page can be gone by then.
    const QPointer<BatchPanel> self(this);
    const bool now = mayLeaveDuringBatch(this, m_catalogue, m_batch, [self] {
        if (!self)
            return;
        self->m_leaving = true;
        if (auto *window = qobject_cast<AppWindow *>(self->window()))
            window->goBack();
    });
    event->setAccepted(now);
}
