#pragma once

#include <QObject>

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class OverlayDialog;
class QDialog;
class QFileDialog;

// Carries a dialog's result to a waiting coroutine. It lives in the
// coroutine's frame, so the wait ends even when the dialog is destroyed
// without finishing (its window closed): that counts as rejected.
class DialogResultRelay : public QObject
{
    Q_OBJECT

public:
    void deliver(int result);

Q_SIGNALS:
    void delivered(int result);

private:
    bool m_delivered = false;
};

// Opens nothing; waits until the open dialog finishes, and yields its result.
QCoro::Task<int> dialogResult(OverlayDialog *dialog);
QCoro::Task<int> dialogResult(QDialog *dialog);

// Opens the file dialog and yields the file chosen; none when it is
// cancelled or closed.
QCoro::Task<std::optional<QString>> chosenFile(QFileDialog *dialog);
