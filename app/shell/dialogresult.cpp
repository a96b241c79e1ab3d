/*
 * Turns a dialog's closing into a value a coroutine can await, with the relay reducing finishing
 * and destruction to one result.
 */
#include "dialogresult.h"

#include "overlaydialog.h"

#include <QDialog>
#include <QFileDialog>
#include <QPointer>

#include <qcoro/qcorosignal.h>

#include <memory>

void DialogResultRelay::deliver(int result)
{
    // A dialog that finishes is usually destroyed later; only the first event counts.
    if (m_delivered)
        return;
    m_delivered = true;
    Q_EMIT delivered(result);
}

namespace {

template <typename Dialog> QCoro::Task<int> waitFor(QPointer<Dialog> dialog)
{
    // The dialog must not have finished yet, since an earlier signal is missed.
    if (!dialog)
        co_return 0;
    DialogResultRelay relay;
    QObject::connect(dialog.data(), &Dialog::finished, &relay, &DialogResultRelay::deliver);
    QObject::connect(dialog.data(), &QObject::destroyed, &relay, [&relay] { relay.deliver(0); });
    co_return co_await qCoro(&relay, &DialogResultRelay::delivered);
}

} // namespace

QCoro::Task<int> dialogResult(OverlayDialog *dialog)
{
    return waitFor<OverlayDialog>(dialog);
}

QCoro::Task<int> dialogResult(QDialog *dialog)
{
    return waitFor<QDialog>(dialog);
}

QCoro::Task<std::optional<QString>> chosenFile(QFileDialog *dialog)
{
    // Shared with the connection, which can outlive this coroutine; the dialog itself is not
    // touched after the wait.
    auto picked = std::make_shared<QString>();
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                     [picked](const QString &file) { *picked = file; });
    dialog->open();
    const int result = co_await dialogResult(dialog);
    if (result != QDialog::Accepted || picked->isEmpty())
        co_return std::nullopt;
    co_return *picked;
}
