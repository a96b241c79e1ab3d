#pragma once

#include <QAbstractButton>
#include <QIcon>

// One entry of a settings list: a leading icon, the text in at most two
// lines cut with an ellipsis, and, for entries that open a page, a trailing
// forward arrow.
class MenuRow : public QAbstractButton
{
    Q_OBJECT

public:
    enum class Arrow
    {
        none,
        forward
    };

    MenuRow(const QIcon &icon, Arrow arrow, const QColor &iconColor, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    // The lines the text is drawn in at the given row width.
    QStringList shownLines(int rowWidth) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QRect textRect(const QRect &row) const;

    Arrow m_arrow;
    QIcon m_arrowIcon;
    bool m_hovered = false;
};
