#include "specificsettingsscreen.h"

#include "fieldfilter.h"
#include "messagecatalogue.h"
#include "validators.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

constexpr int kFormMargin = 16;

QVBoxLayout *formColumn(QWidget *form)
{
    return static_cast<QVBoxLayout *>(form->layout());
}

// A text parameter's field. The device counts maxLength in UTF-8 bytes, so
// the field does too; a longer value the device already holds is shown
// whole rather than cut.
QLineEdit *makeTextField(QWidget *form, const DeviceConfigurationParameter &shown)
{
    auto *field = new QLineEdit(shown.data.toString(), form);
    if (shown.maxLength >= 0) {
        const int maxBytes = shown.maxLength;
        installFieldFilter(field, [maxBytes](const FieldValue &previous,
                                             const FieldValue &proposed) {
            return utf8LimitFilter(previous, proposed, maxBytes);
        });
    }
    return field;
}

bool networkEncryptionOn(const UdpDevice &device)
{
    return device.configuration && device.configuration->networkEncryption;
}

} // namespace

SpecificSettingsScreen::SpecificSettingsScreen(DevicePtr device, PageContext context,
                                               QWidget *parent)
    : DevicePage(std::move(device), std::move(context), SaveButton::shown, parent)
{
    setObjectName(QStringLiteral("specificSettingsScreen"));
    auto *form = new QWidget(this);
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(kFormMargin, kFormMargin, kFormMargin, kFormMargin);
    column->setSpacing(4);
    rows()->addWidget(form);

    for (const DeviceConfigurationParameter &parameter : this->device()->parameters) {
        switch (parameter.dataType) {
        case DataType::uInt8:
        case DataType::uInt16:
        case DataType::uInt32:
            m_editors << addNumberEditor(form, parameter);
            break;
        case DataType::Bool:
            m_editors << addBoolEditor(form, parameter);
            break;
        case DataType::string:
            m_editors << addTextEditor(form, parameter);
            break;
        case DataType::stringenc:
            m_editors << addEncryptedEditor(form, parameter);
            break;
        }
    }
    // Room so the floating button never covers the last editor.
    rows()->addSpacing(100);
    retranslate();
}

DeviceConfigurationParameter *SpecificSettingsScreen::parameter(int id) const
{
    return device()->parameters.find(id);
}

SpecificSettingsScreen::Editor
SpecificSettingsScreen::addNumberEditor(QWidget *form, const DeviceConfigurationParameter &shown)
{
    Editor editor{shown.id};
    editor.label = makeFieldLabel(form);
    editor.label->setText(shown.name);
    auto *field = new QLineEdit(shown.data.isValid() ? shown.data.toString() : QString(), form);
    field->setInputMethodHints(Qt::ImhDigitsOnly);
    const DataType type = shown.dataType;
    installFieldFilter(field, [type](const FieldValue &previous, const FieldValue &proposed) {
        return numericParameterFilter(previous, proposed, type);
    });
    editor.field = field;
    editor.error = new QLabel(form);
    Theme::styleAsErrorText(editor.error);
    editor.error->hide();
    const int id = shown.id;
    connect(field, &QLineEdit::textEdited, this, [this, id, editor](const QString &text) {
        parameter(id)->data = text;
        if (!text.isEmpty()) {
            editor.error->hide();
            markFieldInvalid(editor.field, false);
        }
    });
    auto *column = formColumn(form);
    column->addSpacing(8);
    column->addWidget(editor.label);
    column->addWidget(field);
    column->addWidget(editor.error);
    return editor;
}

SpecificSettingsScreen::Editor
SpecificSettingsScreen::addTextEditor(QWidget *form, const DeviceConfigurationParameter &shown)
{
    Editor editor{shown.id};
    editor.label = makeFieldLabel(form);
    editor.label->setText(shown.name);
    auto *field = makeTextField(form, shown);
    editor.field = field;
    const int id = shown.id;
    connect(field, &QLineEdit::textEdited, this,
            [this, id](const QString &text) { parameter(id)->data = text; });
    auto *column = formColumn(form);
    column->addSpacing(8);
    column->addWidget(editor.label);
    column->addWidget(field);
    return editor;
}

SpecificSettingsScreen::Editor
SpecificSettingsScreen::addBoolEditor(QWidget *form, const DeviceConfigurationParameter &shown)
{
    Editor editor{shown.id};
    auto *box = new QCheckBox(shown.name, form);
    // A value the device did not send shows unticked and stays unset (and
    // unsent) until the box is used.
    box->setChecked(shown.data.isValid() && shown.data.toBool());
    editor.field = box;
    const int id = shown.id;
    connect(box, &QCheckBox::toggled, this,
            [this, id](bool checked) { parameter(id)->data = checked; });
    auto *column = formColumn(form);
    column->addSpacing(8);
    column->addWidget(box);
    return editor;
}

SpecificSettingsScreen::Editor
SpecificSettingsScreen::addEncryptedEditor(QWidget *form, const DeviceConfigurationParameter &shown)
{
    Editor editor{shown.id};
    editor.label = makeFieldLabel(form);
    auto *field = makeTextField(form, shown);
    editor.field = field;
    editor.sendEmpty = new QCheckBox(form);
    editor.sendEmpty->setObjectName(QStringLiteral("sendEmptyBox"));

    const int id = shown.id;
    connect(field, &QLineEdit::textEdited, this, [this, id, editor](const QString &text) {
        DeviceConfigurationParameter *edited = parameter(id);
        edited->data = text;
        if (!text.isEmpty())
            edited->sendEmpty = false;
        showEncrypted(editor);
    });
    connect(editor.sendEmpty, &QCheckBox::toggled, this, [this, id, editor](bool checked) {
        parameter(id)->sendEmpty = checked;
        showEncrypted(editor);
    });

    auto *column = formColumn(form);
    column->addSpacing(8);
    column->addWidget(editor.label);
    column->addWidget(field);
    column->addWidget(editor.sendEmpty);
    showEncrypted(editor);
    return editor;
}

void SpecificSettingsScreen::showEncrypted(const Editor &editor)
{
    const DeviceConfigurationParameter *shown = parameter(editor.id);
    // The device takes new values of these only over an encrypted link.
    const bool encrypted = networkEncryptionOn(*device());
    editor.field->setEnabled(encrypted);
    editor.field->setToolTip(encrypted ? QString() : catalogue().encParameterTooltip());
    const QSignalBlocker quiet(editor.sendEmpty);
    editor.sendEmpty->setChecked(shown->sendEmpty);
    editor.sendEmpty->setEnabled(shown->data.toString().isEmpty());
}

QWidget *SpecificSettingsScreen::editor(int parameterId) const
{
    for (const Editor &editor : m_editors) {
        if (editor.id == parameterId)
            return editor.field;
    }
    return nullptr;
}

QCheckBox *SpecificSettingsScreen::sendEmptyBox(int parameterId) const
{
    for (const Editor &editor : m_editors) {
        if (editor.id == parameterId)
            return editor.sendEmpty;
    }
    return nullptr;
}

QLabel *SpecificSettingsScreen::errorText(int parameterId) const
{
    for (const Editor &editor : m_editors) {
        if (editor.id == parameterId)
            return editor.error;
    }
    return nullptr;
}

void SpecificSettingsScreen::showState(const SpecificSettingsState &state)
{
    if (m_shownStatus != state.status) {
        m_shownStatus = state.status;
        setSaving(state.status == SpecificSettingsStatus::updatePending);
    }
}

void SpecificSettingsScreen::retranslate()
{
    DevicePage::retranslate();
    const MessageCatalogue &texts = catalogue();
    setWindowTitle(texts.deviceSpecificConfig());
    for (const Editor &editor : std::as_const(m_editors)) {
        if (editor.error)
            editor.error->setText(texts.valueRequired());
        if (editor.sendEmpty) {
            editor.label->setText(texts.encParameterInfo(parameter(editor.id)->name));
            editor.sendEmpty->setText(texts.sendEmpty());
            editor.sendEmpty->setToolTip(texts.sendEmptyTooltip());
            showEncrypted(editor);
        }
    }
}

bool SpecificSettingsScreen::numbersComplete()
{
    // An emptied number cannot be written; the field says so and nothing
    // goes out.
    bool complete = true;
    for (const Editor &editor : std::as_const(m_editors)) {
        if (!editor.error)
            continue;
        const bool empty = static_cast<QLineEdit *>(editor.field)->text().isEmpty();
        editor.error->setVisible(empty);
        markFieldInvalid(editor.field, empty);
        complete = complete && !empty;
    }
    return complete;
}

void SpecificSettingsScreen::saveClicked()
{
    save();
}

QCoro::Task<> SpecificSettingsScreen::save()
{
    if (!numbersComplete())
        co_return;
    const bool passed = co_await keyGatePassed();
    if (passed)
        Q_EMIT saveRequested(device());
}
