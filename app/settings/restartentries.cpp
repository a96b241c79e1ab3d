/*
 * Runs the sequence of question, key check and request shared by the restart and factory reset
 * entries. A click builds the dialog, OK starts a coroutine that waits for the key gate, and a yes
 * ends in the confirmed signal carrying the device. The two subclasses differ only in icon, texts
 * and object names. The open dialog is held through a QPointer, which also tells whether a
 * confirmation already exists.
 */
#include "restartentries.h"

#include "icons.h"
#include "messagecatalogue.h"
#include "outcometexts.h"
#include "overlaydialog.h"
#include "progressdialog.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// MenuRow is built before the members, so it still reads the colours from context ahead of the
// move into m_context.
ConfirmedEntry::ConfirmedEntry(DevicePtr device, PageContext context, QStringView iconName,
                               Texts texts, QWidget *parent)
    : MenuRow(themedIcon(iconName, context.colors.text), Arrow::none, context.colors.text, parent),
      m_device(std::move(device)), m_context(std::move(context)), m_texts(texts)
{
    setText((m_context.catalogue.*m_texts.entry)());
    connect(this, &MenuRow::clicked, this, &ConfirmedEntry::openConfirmation);
}

void ConfirmedEntry::showState(bool initialWithoutDevice)
{
    if (initialWithoutDevice)
        Q_EMIT deviceSelected(m_device);
}

void ConfirmedEntry::changeEvent(QEvent *event)
{
    // The texts are kept as pointers to catalogue methods, so calling one again gives the wording
    // of the language now in use.
    if (event->type() == QEvent::LanguageChange)
        setText((m_context.catalogue.*m_texts.entry)());
    MenuRow::changeEvent(event);
}

void ConfirmedEntry::openConfirmation()
{
    // A second click while the dialog exists does nothing, so two confirmations never stack up.
    if (m_confirmation)
        return;
    auto *dialog = new OverlayDialog(this, OverlayDialog::OutsideClick::closes);
    dialog->setObjectName(QString::fromLatin1(m_texts.dialogName));
    dialog->setTitle((m_context.catalogue.*m_texts.question)());
    // Which device it is, as the row in the list names it, with the
    // address it answers from.
    auto *body = new QVBoxLayout(dialog->body());
    body->setContentsMargins(0, 0, 0, 0);
    auto *named = new QLabel(dialog->body());
    named->setObjectName(QStringLiteral("confirmedDevice"));
    // Plain text, so a device name with angle brackets shows as it is instead of being read as
    // markup.
    named->setTextFormat(Qt::PlainText);
    named->setWordWrap(true);
    named->setText(keptWhole(m_context.catalogue.deviceAtAddress(
        deviceIdentity(*m_device), m_device->identifyFrom.toString())));
    body->addWidget(named);
    QPushButton *cancel = dialog->addCancelButton(m_context.catalogue.cancelButton());
    cancel->setObjectName(QStringLiteral("cancelButton"));
    QPushButton *ok = dialog->addButton(m_context.catalogue.okButton());
    ok->setObjectName(QStringLiteral("okButton"));
    dialog->setDefaultButton(ok);
    connect(ok, &QPushButton::clicked, this, [this] { confirm(); });
    m_confirmation = dialog;
    dialog->open();
}

QCoro::Task<> ConfirmedEntry::confirm()
{
    const QPointer<OverlayDialog> dialog = m_confirmation;
    if (!dialog)
        co_return;
    // One answer per confirmation: the buttons wait with it.
    const auto buttons = dialog->findChildren<QPushButton *>();
    for (QPushButton *button : buttons)
        button->setEnabled(false);

    // The wait can outlast the entry: self tells afterwards whether it still exists, and device is
    // a copy that does not depend on m_device.
    const QPointer<ConfirmedEntry> self(this);
    const DevicePtr device = m_device;
    const bool mayStart = co_await m_context.ensureSecurityKey(device);
    // The confirmation goes whatever the answer, and also when the page
    // went meanwhile, so no dead dialog is left over the window.
    if (dialog)
        dialog->done(mayStart ? OverlayDialog::Accepted : OverlayDialog::Rejected);
    if (!self || !mayStart)
        co_return;
    // Shown before the signal, so the notice is already up when a directly connected receiver
    // starts work.
    m_context.progress.show(this, m_context.catalogue.pleaseWait());
    Q_EMIT confirmed(device);
}

RestartEntry::RestartEntry(DevicePtr device, PageContext context, QWidget *parent)
    : ConfirmedEntry(std::move(device), std::move(context), u"restart_alt",
                     {&MessageCatalogue::rebootDevice, &MessageCatalogue::confirmRebootDevice,
                      "restartConfirmDialog"},
                     parent)
{
    setObjectName(QStringLiteral("restartEntry"));
}

FactoryResetEntry::FactoryResetEntry(DevicePtr device, PageContext context, QWidget *parent)
    : ConfirmedEntry(std::move(device), std::move(context), u"settings_backup_restore",
                     {&MessageCatalogue::restoreFactorySettings,
                      &MessageCatalogue::confirmRestoreFactorySettings,
                      "factoryResetConfirmDialog"},
                     parent)
{
    setObjectName(QStringLiteral("factoryResetEntry"));
}
