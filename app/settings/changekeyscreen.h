#pragma once

#include "changeaeskeycontroller.h"
#include "devicepage.h"

#include <QCoro/QCoroTask>

#include <optional>

class KeyVisibilityButton;
class QLabel;
class QLineEdit;

// Gives the device a new key: typed twice, only characters a key may hold,
// masked until the user shows them, "Values do not match" while the two
// differ. Save passes the key gate for
// the current key, then asks for the change.
class ChangeKeyScreen : public DevicePage
{
    Q_OBJECT

public:
    ChangeKeyScreen(DevicePtr device, PageContext context, QWidget *parent = nullptr);

    void showState(const ChangeAesKeyState &state);

    QLineEdit *newKeyField() const { return m_newKey; }
    QLineEdit *repeatedKeyField() const { return m_repeated; }
    QLabel *mismatchText() const { return m_mismatch; }
    // The show/hide buttons of the two fields, in the same order.
    const QList<KeyVisibilityButton *> &visibilityButtons() const { return m_eyes; }

Q_SIGNALS:
    // The text exactly as typed; what the key becomes is the change's business.
    void changeKeyRequested(const DevicePtr &device, const QString &newKeyText);

protected:
    void retranslate() override;
    void saveClicked() override;

private:
    void compare();
    QCoro::Task<> save();

    QLabel *m_newKeyLabel = nullptr;
    QLineEdit *m_newKey = nullptr;
    QLabel *m_repeatedLabel = nullptr;
    QLineEdit *m_repeated = nullptr;
    QLabel *m_mismatch = nullptr;
    QList<KeyVisibilityButton *> m_eyes;
    std::optional<ChangeAesKeyStatus> m_shownStatus;
};
