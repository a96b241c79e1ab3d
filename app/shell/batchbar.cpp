/*
 * A row with a count and two buttons that only pass clicks on as signals; whoever owns the bar
 * decides what they do. The count is kept so that a language change can compose the label again.
 */
#include "batchbar.h"

#include "messagecatalogue.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

BatchBar::BatchBar(const MessageCatalogue &catalogue, QWidget *parent)
    : QWidget(parent), m_catalogue(catalogue)
{
    setObjectName(QStringLiteral("batchBar"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 6, 8, 6);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("batchCount"));
    row->addWidget(m_label, 1);
    m_firmware = new QPushButton(this);
    m_firmware->setObjectName(QStringLiteral("batchFirmwareButton"));
    connect(m_firmware, &QPushButton::clicked, this, &BatchBar::firmwareRequested);
    row->addWidget(m_firmware);
    m_restart = new QPushButton(this);
    m_restart->setObjectName(QStringLiteral("batchRestartButton"));
    connect(m_restart, &QPushButton::clicked, this, &BatchBar::restartRequested);
    row->addWidget(m_restart);
    // Gives the label and buttons their first texts, with a count of 0.
    retranslate();
    setVisible(false);
}

void BatchBar::setCount(qsizetype count)
{
    m_count = count;
    m_label->setText(m_catalogue.selectedDevices(count));
    // A count of 0 or 1 hides the bar and 2 brings it up, since a single device is no batch.
    setVisible(count > 1);
}

void BatchBar::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void BatchBar::retranslate()
{
    m_label->setText(m_catalogue.selectedDevices(m_count));
    m_firmware->setText(m_catalogue.updateFirmwareAction());
    m_restart->setText(m_catalogue.restartAction());
}
