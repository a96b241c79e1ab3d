#pragma once

#include "overlaydialog.h"

#include <QStringList>

#include <functional>

class MessageCatalogue;
class QLineEdit;
struct UdpDevice;

// What the application knows of one device, in nine read-only fields whose
// text can be selected and copied. The values are taken when the dialog
// opens; a click outside closes it like CLOSE.
class DeviceInfoDialog : public OverlayDialog
{
    Q_OBJECT

public:
    DeviceInfoDialog(const UdpDevice &device, const MessageCatalogue &catalogue, QWidget *context);

    // The value fields in their order, for tests.
    QList<QLineEdit *> fields() const { return m_fields; }
    // The device's last changes as shown, one a line; empty when none.
    QString lastChanges() const { return m_lastChanges; }

    // Where the dialogs take a device's last changes from, by serial
    // number, newest last: the application's change log.
    using ChangeHistory = std::function<QStringList(const QString &serialNumber)>;
    static void setChangeHistory(ChangeHistory history);

private:
    QList<QLineEdit *> m_fields;
    QString m_lastChanges;
};
