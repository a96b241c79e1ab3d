#pragma once

#include <QWidget>

class QAbstractButton;
class QLabel;
class QHBoxLayout;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// A modal dialog drawn inside the window: a dimmed barrier over everything
// and a card at its centre. Whether a click on the barrier (or Escape)
// closes it is the dialog's choice. Dialogs stack: each new one lies over
// the ones already open, and the window lets only the topmost take input.
class OverlayDialog : public QWidget
{
    Q_OBJECT

public:
    enum Result
    {
        Rejected = 0,
        Accepted = 1
    };
    enum class OutsideClick
    {
        closes,
        ignored
    };

    // The dialog lies over the window that holds `context`.
    explicit OverlayDialog(QWidget *context, OutsideClick outsideClick = OutsideClick::closes);

    void setIcon(QStringView iconName);
    void setTitle(const QString &title, Qt::Alignment alignment = Qt::AlignLeft);
    QString title() const;

    // Where a dialog puts its content; it scrolls when the window is small.
    QWidget *body() const { return m_body; }
    // Under the content, above the buttons, and never scrolled away: for
    // what must be seen beside the buttons, such as why OK is disabled.
    void setFooter(QWidget *footer);

    // A text button at the bottom right, after the ones added before.
    QPushButton *addButton(const QString &text);
    // A text button that closes the dialog and does nothing else; Escape
    // presses it.
    QPushButton *addCancelButton(const QString &text);
    // Pressed by Return or Enter, unless the focus is on another button:
    // then that button is the one pressed, as the user sees it focused.
    void setDefaultButton(QPushButton *button);
    // Pressed by Escape. Without one, Escape closes the dialog only when a
    // click outside does.
    void setEscapeButton(QAbstractButton *button);
    // Where the keyboard focus goes when the dialog opens; by default the
    // first field or button.
    void setInitialFocus(QWidget *widget);

    // Large dialogs (the licence page) take the whole window but a margin.
    void setFillsWindow(bool fills);

    // Shows the dialog over its window, on top of any open dialog.
    void open();
    bool isOpen() const { return m_open; }

public Q_SLOTS:
    void accept() { done(Accepted); }
    void reject() { done(Rejected); }
    // Closes the dialog and deletes it once control returns to the loop.
    void done(int result);

Q_SIGNALS:
    void finished(int result);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void placeCard();

    OutsideClick m_outsideClick;
    bool m_open = false;
    bool m_fillsWindow = false;
    QWidget *m_card = nullptr;
    QLabel *m_icon = nullptr;
    QLabel *m_title = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_body = nullptr;
    QVBoxLayout *m_content = nullptr;
    QHBoxLayout *m_buttons = nullptr;
    QPushButton *m_defaultButton = nullptr;
    QAbstractButton *m_escapeButton = nullptr;
    QWidget *m_initialFocus = nullptr;
};

// A flat button in the accent colour, the style of every dialog action.
QPushButton *makeTextButton(const QString &text, QWidget *parent);

// A device's name or serial number for a sentence that wraps: its hyphens
// hold on to their neighbours (word joiners), so "TILE-000202" is never
// split at a line's end. For labels only: the joiners are invisible, but
// they are characters, and copied text would carry them.
QString keptWhole(const QString &text);
