#pragma once

#include <QObject>

#include <qcoro/qcorotask.h>

class OverlayDialog;
class QDialog;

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
