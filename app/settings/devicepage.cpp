#include "devicepage.h"

#include "appwindow.h"
#include "bannerqueue.h"
#include "deviceinfodialog.h"
#include "devicetile.h"
#include "floatingbutton.h"
#include "icons.h"
#include "messagecatalogue.h"
#include "overlaydialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStyle>
#include <QVBoxLayout>

DevicePage::DevicePage(DevicePtr device, PageContext context, SaveButton saveButton,
                       QWidget *parent)
    : QWidget(parent), m_device(std::move(device)), m_context(std::move(context))
{
    // Banners about other devices wait while this page is shown.
    setProperty(kPageDeviceProperty, m_device->serialNumber);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The fields take the keyboard, not the area; it follows the focus.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(m_scroll);

    auto *column = new QWidget(m_scroll);
    column->setObjectName(QStringLiteral("pageColumn"));
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_tile = new DeviceTile(m_device, true, column);
    connect(m_tile, &DeviceTile::infoClicked, this, [this](const DevicePtr &shown) {
        (new DeviceInfoDialog(*shown, m_context.catalogue, this))->open();
    });
    layout->addWidget(m_tile);
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(0);
    layout->addLayout(m_rows);
    layout->addStretch(1);
    m_scroll->setWidget(column);

    if (saveButton == SaveButton::shown) {
        // The button stands in a strip of its own below the scrolling
        // column, so it never lies over a field, whatever the page's height.
        outer->setContentsMargins(0, 0, 0, FloatingButton::kReservedHeight);
        m_save = new FloatingButton(m_context.colors.brand, m_context.colors.text, this);
        m_save->setObjectName(QStringLiteral("saveButton"));
        m_save->setIcon(themedIcon(u"save", m_context.colors.text));
        connect(m_save, &FloatingButton::clicked, this, [this] { saveClicked(); });
        // Ctrl+S presses Save, from any field of the page; only the page in
        // view listens, and not while a dialog lies over it or a write runs.
        m_saveShortcut = new QShortcut(QKeySequence::Save, this);
        m_saveShortcut->setContext(Qt::WindowShortcut);
        m_saveShortcut->setEnabled(false);
        connect(m_saveShortcut, &QShortcut::activated, this, [this] {
            if (isEnabled() && m_save->isEnabled())
                saveClicked();
        });
    }
}

QCoro::Task<bool> DevicePage::keyGatePassed()
{
    const QPointer<DevicePage> self(this);
    // Copies: the page may be gone by the time the gate answers.
    const SecurityKeyGate gate = m_context.ensureSecurityKey;
    const DevicePtr device = m_device;
    const bool passed = co_await gate(device);
    co_return passed && self;
}

void DevicePage::setSaving(bool saving)
{
    if (!m_save)
        return;
    // What goes to the device now no longer counts as an unsaved edit; a
    // failed write is reported by its banner.
    if (saving)
        m_savedValues = fieldValues();
    m_save->setBusy(saving);
    if (m_saveForbidden)
        m_save->setEnabled(false);
    m_save->setToolTip(saving ? QString() : m_context.catalogue.saveTooltip());
}

void DevicePage::forbidSaving()
{
    m_saveForbidden = true;
    if (m_save)
        m_save->setEnabled(false);
}

void DevicePage::retranslate()
{
    m_tile->setButtonTexts(m_context.catalogue.deviceInfoTitle(),
                           m_context.catalogue.deviceSettings());
    if (!m_save)
        return;
    m_save->setAccessibleName(m_context.catalogue.saveTooltip());
    if (!m_save->isBusy())
        m_save->setToolTip(m_context.catalogue.saveTooltip());
}

bool DevicePage::event(QEvent *event)
{
    // Polished once before it is first shown, when the page's rows exist:
    // Save is read after the form, so it comes last in the Tab order
    // although it was made before the rows.
    if (event->type() == QEvent::Polish && m_save) {
        QWidget *last = nullptr;
        QWidget *column = m_scroll->widget();
        for (QWidget *w = column->nextInFocusChain(); w && w != column;
             w = w->nextInFocusChain()) {
            if (column->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus))
                last = w;
        }
        if (last)
            QWidget::setTabOrder(last, m_save);
    }
    return QWidget::event(event);
}

QVariantList DevicePage::fieldValues() const
{
    QVariantList values;
    const auto widgets = m_scroll->widget()->findChildren<QWidget *>();
    for (const QWidget *w : widgets) {
        if (const auto *field = qobject_cast<const QLineEdit *>(w))
            values << field->text();
        else if (const auto *box = qobject_cast<const QCheckBox *>(w))
            values << box->isChecked();
    }
    return values;
}

OverlayDialog *DevicePage::discardQuestion() const
{
    return m_discardQuestion;
}

bool DevicePage::hasUnsavedEdits() const
{
    return m_savedValues && *m_savedValues != fieldValues();
}

void DevicePage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_savedValues)
        m_savedValues = fieldValues();
    if (m_saveShortcut)
        m_saveShortcut->setEnabled(true);
}

void DevicePage::hideEvent(QHideEvent *event)
{
    if (m_saveShortcut)
        m_saveShortcut->setEnabled(false);
    QWidget::hideEvent(event);
}

void DevicePage::closeEvent(QCloseEvent *event)
{
    if (m_discardConfirmed || !hasUnsavedEdits()) {
        event->accept();
        return;
    }
    event->ignore();
    askToDiscard();
}

void DevicePage::askToDiscard()
{
    if (m_discardQuestion)
        return;
    const MessageCatalogue &texts = m_context.catalogue;
    auto *dialog = new OverlayDialog(this, OverlayDialog::OutsideClick::closes);
    dialog->setObjectName(QStringLiteral("discardChangesDialog"));
    dialog->setTitle(texts.discardChanges());
    // Staying is the answer Enter gives: nothing is lost by a slip.
    QPushButton *stay = dialog->addCancelButton(texts.cancelButton());
    stay->setObjectName(QStringLiteral("cancelButton"));
    dialog->setDefaultButton(stay);
    QPushButton *discard = dialog->addButton(texts.discardButton());
    discard->setObjectName(QStringLiteral("discardButton"));
    connect(discard, &QPushButton::clicked, dialog, &OverlayDialog::accept);
    connect(dialog, &OverlayDialog::finished, this, [this](int result) {
        if (result != OverlayDialog::Accepted)
            return;
        m_discardConfirmed = true;
        if (auto *appWindow = qobject_cast<AppWindow *>(window()))
            appWindow->goBack();
    });
    m_discardQuestion = dialog;
    dialog->open();
}

void DevicePage::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void DevicePage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_save)
        m_save->placeInCorner();
}

QLabel *makeFieldLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QStringLiteral("fieldLabel"));
    // Labels carry parameter names as the device sent them: never markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

void markFieldInvalid(QWidget *field, bool invalid)
{
    if (field->property("invalid").toBool() == invalid)
        return;
    field->setProperty("invalid", invalid);
    // Style sheet rules on properties apply only when polished again.
    field->style()->unpolish(field);
    field->style()->polish(field);
}
