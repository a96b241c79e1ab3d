#pragma once

#include "menurow.h"
#include "pagecontext.h"

#include <QCoro/QCoroTask>
#include <QPointer>

class MessageCatalogue;
#include "overlaydialog.h"

// An entry of the settings page whose operation cannot be undone: a tap
// asks for confirmation, OK passes the key gate with the prompt over the
// confirmation, then "Please wait..." shows and the request goes out. The
// outcome banner is not the entry's business.
class ConfirmedEntry : public MenuRow
{
    Q_OBJECT

public:
    // The controller's states as the entry needs them: a controller that has
    // no device yet is given this one when the entry is first drawn.
    void showState(bool initialWithoutDevice);

    // The open confirmation, for tests and screenshots; null when none is.
    OverlayDialog *confirmation() const { return m_confirmation; }

Q_SIGNALS:
    void deviceSelected(const DevicePtr &device);
    void confirmed(const DevicePtr &device);

protected:
    using CatalogueText = QString (MessageCatalogue::*)() const;
    struct Texts
    {
        CatalogueText entry;
        CatalogueText question;
        const char *dialogName;
    };

    ConfirmedEntry(DevicePtr device, PageContext context, QStringView iconName, Texts texts,
                   QWidget *parent);

    void changeEvent(QEvent *event) override;

private:
    void openConfirmation();
    QCoro::Task<> confirm();

    DevicePtr m_device;
    PageContext m_context;
    Texts m_texts;
    QPointer<OverlayDialog> m_confirmation;
};

class RestartEntry : public ConfirmedEntry
{
    Q_OBJECT

public:
    RestartEntry(DevicePtr device, PageContext context, QWidget *parent = nullptr);
};

class FactoryResetEntry : public ConfirmedEntry
{
    Q_OBJECT

public:
    FactoryResetEntry(DevicePtr device, PageContext context, QWidget *parent = nullptr);
};
