#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

// The circular progress indicator, turning for as long as it is visible.
class BusyIndicator : public QWidget
{
    Q_OBJECT

public:
    explicit BusyIndicator(QWidget *parent = nullptr);

    // Drawn in the palette's highlight colour unless one is set here.
    void setColor(const QColor &color);
    void setStrokeWidth(int width);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QColor m_color;
    int m_strokeWidth = 4;
    QTimer m_frame;
    QElapsedTimer m_clock;
};

// The one "Please wait..." dialog of the application. It lies over the
// window like the other dialogs, cannot be dismissed by the user, and closes
// only when nothing lies on top of it: a close request that finds another
// dialog above it is repeated every half second until it succeeds. Showing it
// also requests a close, so it goes away on its own about half a second after
// it appeared once nothing covers it.
class ProgressDialog : public QObject
{
    Q_OBJECT

public:
    // Between a close request that found the dialog covered and the next try.
    static constexpr int kCloseCheckMs = 500;

    explicit ProgressDialog(QObject *parent = nullptr);
    ~ProgressDialog() override;

    // Opens the dialog over the window that holds `context`, unless it is
    // already showing (then the message stays as it is).
    void show(QWidget *context, const QString &message);
    void close();
    bool isShowing() const { return m_showing; }

    // The open dialog, for tests and screenshots; null when none is open.
    QWidget *dialog() const { return m_dialog; }

private:
    QPointer<QWidget> m_dialog; // also what "the dialog's context" is remembered as
    bool m_showing = false;
    QTimer m_closeCheck;
};
