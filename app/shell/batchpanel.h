#pragma once

#include "batchcontroller.h"

#include <QPointer>
#include <QWidget>

class MessageCatalogue;
class OverlayDialog;
class QLabel;
class QPushButton;
class QTreeWidget;

// Asks before leaving while a batch still runs; on "close anyway" the batch
// is stopped and `leave` runs once what was in flight has ended. Returns
// true when nothing runs and leaving may go on at once.
bool mayLeaveDuringBatch(QWidget *context, const MessageCatalogue &catalogue,
                         BatchController &batch, std::function<void()> leave);

// The page of a batch: each device with its own progress and outcome, a
// summary once all have ended, and STOP while it runs. Going back during the
// work asks first.
class BatchPanel : public QWidget
{
    Q_OBJECT

public:
    BatchPanel(BatchController &batch, const MessageCatalogue &catalogue, QWidget *parent = nullptr);

    QTreeWidget *items() const { return m_items; }
    QLabel *summary() const { return m_summary; }
    QPushButton *stopButton() const { return m_stop; }
    // The status text shown for the device, as the list says it.
    QString statusOf(const QString &serialNumber) const;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void showState(const BatchState &state);
    void showItem(const BatchState &state, qsizetype index);

    BatchController &m_batch;
    const MessageCatalogue &m_catalogue;
    QTreeWidget *m_items = nullptr;
    QLabel *m_summary = nullptr;
    QPushButton *m_stop = nullptr;
    bool m_leaving = false;
};
