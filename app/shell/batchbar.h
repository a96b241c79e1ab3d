#pragma once

#include <QWidget>

class MessageCatalogue;
class QLabel;
class QPushButton;

// Under the list while more than one device is selected: how many, and what
// can be done to all of them at once.
class BatchBar : public QWidget
{
    Q_OBJECT

public:
    explicit BatchBar(const MessageCatalogue &catalogue, QWidget *parent = nullptr);

    void setCount(qsizetype count);
    qsizetype count() const { return m_count; }
    QPushButton *firmwareButton() const { return m_firmware; }
    QPushButton *restartButton() const { return m_restart; }

Q_SIGNALS:
    void firmwareRequested();
    void restartRequested();

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    const MessageCatalogue &m_catalogue;
    QLabel *m_label = nullptr;
    QPushButton *m_firmware = nullptr;
    QPushButton *m_restart = nullptr;
    qsizetype m_count = 0;
};
