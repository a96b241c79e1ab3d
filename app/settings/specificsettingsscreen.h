#pragma once

#include "devicepage.h"
#include "specificsettingscontroller.h"

#include <QCoro/QCoroTask>

#include <optional>

class FieldFilterValidator;
class QCheckBox;
class QLabel;
class QLineEdit;

// The form of a device's own parameters, one editor per parameter in the
// order the device listed them. Edits go straight into the device's
// parameter records; Save passes the key gate and asks for the write.
class SpecificSettingsScreen : public DevicePage
{
    Q_OBJECT

public:
    SpecificSettingsScreen(DevicePtr device, PageContext context, QWidget *parent = nullptr);

    void showState(const SpecificSettingsState &state);

    // The editor of a parameter: a text field for numbers and texts, a
    // check box for truth values. Null for an id the device did not list.
    QWidget *editor(int parameterId) const;
    // The "Send empty value" box of an encrypted parameter.
    QCheckBox *sendEmptyBox(int parameterId) const;
    // What a number or text field says under itself: why an edit was
    // refused, or why the value cannot be saved.
    QLabel *errorText(int parameterId) const;
    // The byte count of a text field with a limit.
    QLabel *lengthCounter(int parameterId) const;

Q_SIGNALS:
    void saveRequested(const DevicePtr &device);

protected:
    void retranslate() override;
    void saveClicked() override;

private:
    struct Editor
    {
        int id = 0;
        QLabel *label = nullptr;
        QWidget *field = nullptr;       // QLineEdit or QCheckBox
        QLabel *error = nullptr;        // numbers and texts
        QLabel *counter = nullptr;      // texts with a limit
        QCheckBox *sendEmpty = nullptr; // encrypted texts only
        QString deviceText{};           // texts: the value read from the device
    };

    DeviceConfigurationParameter *parameter(int id) const;
    Editor addNumberEditor(QWidget *form, const DeviceConfigurationParameter &parameter);
    Editor addTextEditor(QWidget *form, const DeviceConfigurationParameter &parameter);
    Editor addBoolEditor(QWidget *form, const DeviceConfigurationParameter &parameter);
    Editor addEncryptedEditor(QWidget *form, const DeviceConfigurationParameter &parameter);
    void addLengthRow(QWidget *form, Editor &editor, const DeviceConfigurationParameter &shown,
                      FieldFilterValidator *limit);
    // The byte count, and why the text or a refused edit is too long.
    void showLength(const Editor &editor, const std::optional<QString> &refused);
    void showEncrypted(const Editor &editor);
    bool formComplete();
    QCoro::Task<> save();

    QList<Editor> m_editors;
    std::optional<SpecificSettingsStatus> m_shownStatus;
};
