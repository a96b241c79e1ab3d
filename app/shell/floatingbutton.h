#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QIcon>

class BusyIndicator;

// The round floating action button. While busy it shows a turning
// indicator instead of its icon and cannot be pressed.
class FloatingButton : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int kDiameter = 56;
    static constexpr int kScreenMargin = 16; // from the window's bottom right corner
    // The strip at the bottom of a page that the button stands in, margins
    // above and below it included: content kept out of it is never covered.
    static constexpr int kReservedHeight = kDiameter + 2 * kScreenMargin;

    FloatingButton(const QColor &background, const QColor &foreground, QWidget *parent = nullptr);

    void setBusy(bool busy);
    // Over the bottom right corner of its parent; called when that resizes.
    void placeInCorner();
    bool isBusy() const { return m_busy; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QColor m_background;
    QColor m_foreground;
    BusyIndicator *m_indicator = nullptr;
    bool m_busy = false;
    bool m_hovered = false;
};
