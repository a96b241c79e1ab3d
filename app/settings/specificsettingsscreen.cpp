/*
 * Builds a form from the device's parameter list and writes each accepted edit straight into the
 * matching record, so the save request needs to carry only the device. An editor is a small struct
 * of widget pointers tied to its parameter by id; the lambdas hold copies of it, so the pointers
 * they use must be set before the connect. Numbers and limited texts pass through a filter that
 * can refuse an edit, and the textEdited handlers tell a refusal from a real edit by comparing
 * with the record. Save checks the form, then the key gate, then sends the request.
 */
#include "specificsettingsscreen.h"

#include "fieldfilter.h"
#include "fieldmessages.h"
#include "messagecatalogue.h"
#include "validators.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kFormMargin = 16;

QVBoxLayout *formColumn(QWidget *form)
{
    // Valid only for the form made in the constructor, whose layout is a QVBoxLayout; the cast
    // itself checks nothing.
    return static_cast<QVBoxLayout *>(form->layout());
}

// A text parameter's field. The device counts maxLength in UTF-8 bytes, so
// the field does too; a longer value the device already holds is shown
// whole rather than cut, and may be edited within its own length.
QLineEdit *makeTextField(QWidget *form, const DeviceConfigurationParameter &shown,
                         FieldFilterValidator **limit)
{
    const QString text = shown.data.toString();
    auto *field = new QLineEdit(text, form);
    *limit = nullptr;
    if (shown.maxLength >= 0) {
        // With maxLength 16 and a held text of 20 bytes, room is 20; with a held text of 5 bytes
        // it is 16. A negative maxLength means no limit, and the caller's pointer then stays null.
        const int room = int(std::max<qsizetype>(shown.maxLength, utf8Length(text)));
        *limit = installFieldFilter(field, [room](const FieldValue &previous,
                                                  const FieldValue &proposed) {
            return utf8LimitFilter(previous, proposed, room);
        });
    }
    return field;
}

// A refused edit is still reported as an edit, with the text it left: what
// the field said about the refusal must stay.
bool isRefusal(const DeviceConfigurationParameter &parameter, const QString &edited)
{
    // If the record holds 25 and the field reports 25 again, nothing was taken and the handler
    // stops there. An unset value is never matched, though its text is empty too.
    return parameter.data.isValid() && parameter.data.toString() == edited;
}

bool isNumber(DataType type)
{
    return type == DataType::uInt8 || type == DataType::uInt16 || type == DataType::uInt32;
}

bool networkEncryptionOn(const UdpDevice &device)
{
    // A device whose configuration has not been read counts as unencrypted.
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

    // The this-> is needed: the constructor parameter of the same name hides the method and has
    // already been moved from.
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
    // Comes last, because it goes through m_editors to fill in the labels and box texts of the
    // encrypted parameters.
    retranslate();
}

DeviceConfigurationParameter *SpecificSettingsScreen::parameter(int id) const
{
    return device()->parameters.find(id);
}

SpecificSettingsScreen::Editor
SpecificSettingsScreen::addNumberEditor(QWidget *form, const DeviceConfigurationParameter &shown)
{
    Editor editor;
    editor.id = shown.id;
    editor.label = makeFieldLabel(form);
    editor.label->setText(shown.name);
    auto *field = new QLineEdit(shown.data.isValid() ? shown.data.toString() : QString(), form);
    // Only a hint to on-screen keyboards; the filter below is what judges typed and pasted text
    // against the type.
    field->setInputMethodHints(Qt::ImhDigitsOnly);
    const DataType type = shown.dataType;
    auto *filter = installFieldFilter(field, [type](const FieldValue &previous,
                                                    const FieldValue &proposed) {
        return numericParameterFilter(previous, proposed, type);
    });
    editor.field = field;
    editor.error = new QLabel(form);
    Theme::styleAsErrorText(editor.error);
    editor.error->hide();
    // The edit handler keeps the id and looks the record up each time. The lambdas capture editor
    // by copy, so its field and error had to be set before this point.
    const int id = shown.id;
    // A refused keystroke or paste says what the field takes.
    connect(filter, &FieldFilterValidator::refused, this, [this, editor, type] {
        editor.error->setText(numberRangeText(type, catalogue()));
        editor.error->show();
    });
    // Whatever the field said is answered by the next edit it takes; an
    // empty field is pointed out again by the next Save.
    connect(field, &QLineEdit::textEdited, this, [this, id, editor](const QString &text) {
        if (isRefusal(*parameter(id), text))
            return;
        // Stored as text, for numbers too, and also when the field was emptied; formComplete()
        // then stops the empty number from being saved.
        parameter(id)->data = text;
        editor.error->hide();
        markFieldInvalid(editor.field, false);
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
    Editor editor;
    editor.id = shown.id;
    editor.label = makeFieldLabel(form);
    editor.label->setText(shown.name);
    FieldFilterValidator *limit = nullptr;
    auto *field = makeTextField(form, shown, &limit);
    editor.field = field;
    auto *column = formColumn(form);
    column->addSpacing(8);
    column->addWidget(editor.label);
    column->addWidget(field);
    // Comes before the connect, as it sets the error and counter of editor and the lambda below
    // takes a copy.
    addLengthRow(form, editor, shown, limit);
    const int id = shown.id;
    connect(field, &QLineEdit::textEdited, this, [this, id, editor](const QString &text) {
        if (isRefusal(*parameter(id), text))
            return;
        parameter(id)->data = text;
        if (editor.counter)
            showLength(editor, std::nullopt);
    });
    return editor;
}

void SpecificSettingsScreen::addLengthRow(QWidget *form, Editor &editor,
                                          const DeviceConfigurationParameter &shown,
                                          FieldFilterValidator *limit)
{
    editor.error = new QLabel(form);
    Theme::styleAsErrorText(editor.error);
    editor.error->hide();
    editor.deviceText = shown.data.toString();
    // Without a limit the error label is still placed, but no counter is made. A null counter is
    // how the other methods know that there is no length to show or check.
    if (shown.maxLength < 0) {
        formColumn(form)->addWidget(editor.error);
        return;
    }
    // The count sits on the error text's line, at its right end, as under
    // the DNS name.
    editor.counter = new QLabel(form);
    editor.counter->setObjectName(QStringLiteral("fieldLabel"));
    editor.counter->setTextFormat(Qt::PlainText);
    editor.counter->setAlignment(Qt::AlignRight);
    auto *under = new QHBoxLayout;
    under->addWidget(editor.error, 1);
    under->addWidget(editor.counter);
    formColumn(form)->addLayout(under);

    const Editor shownEditor = editor;
    connect(limit, &FieldFilterValidator::refused, this,
            [this, shownEditor](const QString &proposed) { showLength(shownEditor, proposed); });
    showLength(editor, std::nullopt);
}

void SpecificSettingsScreen::showLength(const Editor &editor, const std::optional<QString> &refused)
{
    // The record, not the field: while an edit is being refused the field
    // still holds the text it would have made.
    const DeviceConfigurationParameter *shown = parameter(editor.id);
    const qsizetype limit = shown->maxLength;
    const qsizetype bytes = utf8Length(shown->data.toString());
    editor.counter->setText(catalogue().byteCount(bytes, limit));
    // A refused edit says what it would have made; a text past the limit
    // (one read so from the device, or edited within its length) says so
    // too, as it cannot be saved changed.
    const qsizetype judged = refused ? utf8Length(*refused) : bytes;
    // With a limit of 10 and a record of 8 bytes, a refused paste that would make 13 gives 13 >
    // 10: the error shows, while the counter stays at 8 and the field is not marked. A later call
    // without a refusal judges the record's own 8 bytes and hides the error.
    const bool tooLong = judged > limit;
    editor.error->setText(tooLong ? catalogue().tooLongBytes(judged, limit) : QString());
    editor.error->setVisible(tooLong);
    markFieldInvalid(editor.field, bytes > limit);
}

SpecificSettingsScreen::Editor
SpecificSettingsScreen::addBoolEditor(QWidget *form, const DeviceConfigurationParameter &shown)
{
    Editor editor;
    editor.id = shown.id;
    auto *box = new QCheckBox(shown.name, form);
    // A value the device did not send shows unticked and stays unset (and
    // unsent) until the box is used.
    box->setChecked(shown.data.isValid() && shown.data.toBool());
    editor.field = box;
    const int id = shown.id;
    // Connected after the first setChecked(), since drawing a ticked box would otherwise already
    // write to the record.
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
    Editor editor;
    editor.id = shown.id;
    // The label and the box get their words in retranslate(), as both depend on the language.
    editor.label = makeFieldLabel(form);
    FieldFilterValidator *limit = nullptr;
    auto *field = makeTextField(form, shown, &limit);
    editor.field = field;
    editor.sendEmpty = new QCheckBox(form);
    editor.sendEmpty->setObjectName(QStringLiteral("sendEmptyBox"));

    auto *column = formColumn(form);
    column->addSpacing(8);
    column->addWidget(editor.label);
    column->addWidget(field);
    addLengthRow(form, editor, shown, limit);
    column->addWidget(editor.sendEmpty);

    const int id = shown.id;
    connect(field, &QLineEdit::textEdited, this, [this, id, editor](const QString &text) {
        DeviceConfigurationParameter *edited = parameter(id);
        if (isRefusal(*edited, text))
            return;
        edited->data = text;
        // A text and the wish to send an empty one exclude each other, so typing drops the flag.
        // Clearing the field again does not bring it back; the box has to be ticked anew.
        if (!text.isEmpty())
            edited->sendEmpty = false;
        showEncrypted(editor);
        if (editor.counter)
            showLength(editor, std::nullopt);
    });
    connect(editor.sendEmpty, &QCheckBox::toggled, this, [this, id, editor](bool checked) {
        parameter(id)->sendEmpty = checked;
        showEncrypted(editor);
    });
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
    // Without the blocker a changed tick would emit toggled, whose handler calls showEncrypted()
    // again.
    const QSignalBlocker quiet(editor.sendEmpty);
    editor.sendEmpty->setChecked(shown->sendEmpty);
    // The box can be used only while the text is empty: after one typed letter it is unticked and
    // greyed out.
    editor.sendEmpty->setEnabled(shown->data.toString().isEmpty());
}

// This lookup and the three after it walk m_editors for the id and return null when it is unknown.
// In those three, null also means that the editor has no such widget, as with the counter of a
// number.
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

QLabel *SpecificSettingsScreen::lengthCounter(int parameterId) const
{
    for (const Editor &editor : m_editors) {
        if (editor.id == parameterId)
            return editor.counter;
    }
    return nullptr;
}

void SpecificSettingsScreen::showState(const SpecificSettingsState &state)
{
    // m_shownStatus starts empty, so the first call always goes through; afterwards setSaving()
    // runs only when the status changes.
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
    // Number and plain text labels show the parameter's name from the device, so they need no new
    // wording here.
    for (const Editor &editor : std::as_const(m_editors)) {
        if (editor.counter)
            showLength(editor, std::nullopt);
        if (editor.sendEmpty) {
            editor.label->setText(texts.encParameterInfo(parameter(editor.id)->name));
            editor.sendEmpty->setText(texts.sendEmpty());
            editor.sendEmpty->setToolTip(texts.sendEmptyTooltip());
            showEncrypted(editor);
        }
    }
}

bool SpecificSettingsScreen::formComplete()
{
    // An emptied number cannot be written, nor a changed text past its
    // limit; the field says so and nothing goes out.
    bool complete = true;
    // There is no early return, so one Save marks every empty number rather than just the first.
    for (const Editor &editor : std::as_const(m_editors)) {
        if (!editor.error)
            continue;
        // Only editors built around a QLineEdit have an error label, which is what makes this cast
        // valid.
        const QString text = static_cast<QLineEdit *>(editor.field)->text();
        if (editor.counter) {
            const DeviceConfigurationParameter *shown = parameter(editor.id);
            // A text that was too long from the start may stay as it is. With a limit of 10, an
            // untouched value of 14 bytes passes; cut to 12 bytes it holds the save back, and at
            // 10 it passes again.
            const bool tooLong = utf8Length(text) > shown->maxLength && text != editor.deviceText;
            complete = complete && !tooLong;
            continue;
        }
        if (!isNumber(parameter(editor.id)->dataType))
            continue;
        const bool empty = text.isEmpty();
        if (empty) {
            editor.error->setText(catalogue().valueRequired());
            editor.error->setVisible(true);
        }
        markFieldInvalid(editor.field, empty);
        complete = complete && !empty;
    }
    return complete;
}

void SpecificSettingsScreen::saveClicked()
{
    // The task is not kept: a QCoro task starts at once and runs on after its handle is gone.
    save();
}

QCoro::Task<> SpecificSettingsScreen::save()
{
    // Checked before the gate, so nobody is asked for a key on behalf of a form that cannot be
    // saved.
    if (!formComplete())
        co_return;
    const bool passed = co_await keyGatePassed();
    if (passed)
        Q_EMIT saveRequested(device());
}
