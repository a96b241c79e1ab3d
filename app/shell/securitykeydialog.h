#pragma once

#include "aeskeycheckcontroller.h"
#include "overlaydialog.h"

#include <memory>

class KeyVisibilityButton;
class MessageCatalogue;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Asks for one device's security key. The dialog only collects input: the
// key check controller converts, installs and stores it. It cannot be
// dismissed by a click outside; CANCEL resets the controller and closes
// with "rejected", OK sends the check and closes with "accepted", unless
// the controller found the hex text cannot be a key: then it stays open and
// says so. The key field takes an edit only when the new text is empty or
// fits the current mode; it masks the key until the eye beside it is used.
class SecurityKeyDialog : public OverlayDialog
{
    Q_OBJECT

public:
    SecurityKeyDialog(std::shared_ptr<UdpDevice> device, AesKeyCheckController &controller,
                      const MessageCatalogue &catalogue, QWidget *context);

    QLineEdit *keyField() const { return m_key; }
    QPushButton *modeButton() const { return m_mode; }
    KeyVisibilityButton *visibilityButton() const { return m_visibility; }
    QLabel *invalidText() const { return m_invalid; }
    QCheckBox *saveCheckBox() const { return m_save; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    void showState(const AesKeyCheckState &state);
    void submit();

    std::shared_ptr<UdpDevice> m_device;
    AesKeyCheckController &m_controller;
    QLineEdit *m_key = nullptr;
    QPushButton *m_mode = nullptr;
    KeyVisibilityButton *m_visibility = nullptr;
    QLabel *m_invalid = nullptr;
    QCheckBox *m_save = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};
