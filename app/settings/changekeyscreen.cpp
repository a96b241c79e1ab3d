/*
 * Shows the form for a new AES key, typed twice, and asks for the change by a signal instead of
 * making it. Every edit runs compare, which shows or hides the mismatch text. Saving checks the
 * two entries again, waits for the key gate and only then emits changeKeyRequested; the progress
 * comes back through showState.
 */
#include "changekeyscreen.h"

#include "fieldfilter.h"
#include "keyvisibilitybutton.h"
#include "messagecatalogue.h"
#include "validators.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

constexpr int kFormMargin = 16;

QLineEdit *makeKeyField(QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    installFieldFilter(field, keyTextFilter);
    return field;
}

} // namespace

// The context is moved into the base class, so the body must read it through this->context(), not
// from the parameter.
ChangeKeyScreen::ChangeKeyScreen(DevicePtr device, PageContext context, QWidget *parent)
    : DevicePage(std::move(device), std::move(context), SaveButton::shown, parent)
{
    setObjectName(QStringLiteral("changeKeyScreen"));
    auto *form = new QWidget(this);
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(kFormMargin, kFormMargin, kFormMargin, kFormMargin);
    column->setSpacing(4);
    rows()->addWidget(form);

    m_newKeyLabel = makeFieldLabel(form);
    m_newKey = makeKeyField(form);
    m_newKey->setObjectName(QStringLiteral("newKeyField"));
    m_repeatedLabel = makeFieldLabel(form);
    m_repeated = makeKeyField(form);
    m_repeated->setObjectName(QStringLiteral("repeatedKeyField"));
    m_mismatch = new QLabel(form);
    m_mismatch->setObjectName(QStringLiteral("mismatchText"));
    Theme::styleAsErrorText(m_mismatch);
    // compare runs only when a text changes, so the starting state, two empty and therefore equal
    // fields, is set by hand.
    m_mismatch->hide();

    // Each field has its own eye: "Values do not match" is only of use when
    // the user can see which entry is wrong.
    const QColor iconColor = this->context().colors.text;
    // Builds a field's row and appends its eye to m_eyes. The eye's object name comes from the
    // field's, which must be set by then: newKeyField gives newKeyFieldVisibility.
    auto withEye = [&](QLineEdit *field) {
        auto *row = new QHBoxLayout;
        row->setSpacing(4);
        row->addWidget(field, 1);
        auto *eye = new KeyVisibilityButton(field, catalogue(), iconColor, form);
        eye->setObjectName(field->objectName() + QStringLiteral("Visibility"));
        row->addWidget(eye);
        m_eyes << eye;
        return row;
    };
    column->addWidget(m_newKeyLabel);
    // The order of the two withEye calls decides that m_eyes[0] belongs to the new key and
    // m_eyes[1] to the repeated one, which the tab order relies on.
    column->addLayout(withEye(m_newKey));
    column->addSpacing(8);
    column->addWidget(m_repeatedLabel);
    column->addLayout(withEye(m_repeated));
    column->addWidget(m_mismatch);
    // Each eye is reached right after its own field, not after both.
    QWidget::setTabOrder(m_newKey, m_eyes[0]);
    QWidget::setTabOrder(m_eyes[0], m_repeated);
    QWidget::setTabOrder(m_repeated, m_eyes[1]);
    connect(m_newKey, &QLineEdit::textChanged, this, &ChangeKeyScreen::compare);
    connect(m_repeated, &QLineEdit::textChanged, this, &ChangeKeyScreen::compare);
    // Comes last because it sets the texts of labels and eyes that must exist by then.
    retranslate();
}

void ChangeKeyScreen::compare()
{
    m_mismatch->setVisible(m_newKey->text() != m_repeated->text());
}

void ChangeKeyScreen::showState(const ChangeAesKeyState &state)
{
    // Only a change of status reaches the save button; the same status shown again leaves it
    // alone.
    if (m_shownStatus != state.status) {
        m_shownStatus = state.status;
        setSaving(state.status == ChangeAesKeyStatus::updatePending);
    }
}

void ChangeKeyScreen::retranslate()
{
    DevicePage::retranslate();
    const MessageCatalogue &texts = catalogue();
    setWindowTitle(texts.aesKey());
    m_newKeyLabel->setText(texts.aesKeyEnterNew());
    m_repeatedLabel->setText(texts.aesKeyReEnterNew());
    m_mismatch->setText(texts.valuesDoNotMatch());
    for (KeyVisibilityButton *eye : std::as_const(m_eyes))
        eye->retranslate();
}

void ChangeKeyScreen::saveClicked()
{
    // The task is not awaited: the coroutine starts at once, and the click handler returns when it
    // first suspends.
    save();
}

QCoro::Task<> ChangeKeyScreen::save()
{
    // The mismatch text is already visible in this case, so saving just stops. Two empty fields
    // are equal and go on to the gate.
    if (m_newKey->text() != m_repeated->text())
        co_return;
    const bool passed = co_await keyGatePassed();
    if (passed)
        Q_EMIT changeKeyRequested(device(), m_newKey->text());
}
