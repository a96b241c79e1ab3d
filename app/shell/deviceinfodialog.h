#pragma once

#include "overlaydialog.h"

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

private:
    QList<QLineEdit *> m_fields;
};
