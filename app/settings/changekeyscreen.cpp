#include "changekeyscreen.h"

#include "fieldfilter.h"
#include "messagecatalogue.h"
#include "validators.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

constexpr int kFormMargin = 16;

QLineEdit *makeKeyField(QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    // A key is never shown in the clear, not even while it is typed.
    field->setEchoMode(QLineEdit::Password);
    installFieldFilter(field, keyTextFilter);
    return field;
}

} // namespace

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
    m_mismatch->hide();

    column->addWidget(m_newKeyLabel);
    column->addWidget(m_newKey);
    column->addSpacing(8);
    column->addWidget(m_repeatedLabel);
    column->addWidget(m_repeated);
    column->addWidget(m_mismatch);
    connect(m_newKey, &QLineEdit::textChanged, this, &ChangeKeyScreen::compare);
    connect(m_repeated, &QLineEdit::textChanged, this, &ChangeKeyScreen::compare);
    retranslate();
}

void ChangeKeyScreen::compare()
{
    m_mismatch->setVisible(m_newKey->text() != m_repeated->text());
}

void ChangeKeyScreen::showState(const ChangeAesKeyState &state)
{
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
}

void ChangeKeyScreen::saveClicked()
{
    save();
}

QCoro::Task<> ChangeKeyScreen::save()
{
    if (m_newKey->text() != m_repeated->text())
        co_return;
    const bool passed = co_await keyGatePassed();
    if (passed)
        Q_EMIT changeKeyRequested(device(), m_newKey->text());
}
