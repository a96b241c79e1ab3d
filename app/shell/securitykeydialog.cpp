/*
 * Builds the prompt for one device's key and ties its widgets to the controller, which holds the
 * key text, the mode and the save choice. User actions go to the controller, and its stateChanged
 * comes back through showState(), which sets the mode label, the error line and the check box.
 * After construction the key text flows one way, from the field to the controller. OK runs
 * submit(), which hands the controller's text to the check and decides whether the dialog may
 * close.
 */
#include "securitykeydialog.h"

#include "fieldfilter.h"
#include "keyvisibilitybutton.h"
#include "messagecatalogue.h"
#include "theme.h"
#include "validators.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kFieldWidth = 280;

} // namespace

SecurityKeyDialog::SecurityKeyDialog(std::shared_ptr<UdpDevice> device,
                                     AesKeyCheckController &controller,
                                     const MessageCatalogue &catalogue, QWidget *context)
    : OverlayDialog(context, OutsideClick::ignored), m_device(std::move(device)),
      m_controller(controller)
{
    setObjectName(QStringLiteral("securityKeyDialog"));
    setIcon(u"vpn_key");
    setTitle(catalogue.aesKeyCheckTitle());

    const AesKeyCheckState &state = m_controller.state();
    auto *column = new QVBoxLayout(body());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    auto *fieldRow = new QHBoxLayout;
    fieldRow->setSpacing(8);
    m_mode = makeTextButton(QString(), body());
    m_mode->setObjectName(QStringLiteral("modeButton"));
    m_mode->setStyleSheet(QStringLiteral("padding: 6px 8px; min-width: 32px;"));
    connect(m_mode, &QPushButton::clicked, this,
            [this] { m_controller.hexModeChanged(!m_controller.state().hexMode); });
    fieldRow->addWidget(m_mode);

    m_key = new QLineEdit(state.keyText, body());
    m_key->setObjectName(QStringLiteral("keyField"));
    m_key->setMinimumWidth(kFieldWidth);
    m_key->setEchoMode(QLineEdit::Password);
    // Switching the mode re-tests nothing; the next edit meets the new rule.
    installFieldFilter(m_key, [this](const FieldValue &previous, const FieldValue &proposed) {
        // The mode is read from the controller at each edit, so one filter serves both modes.
        return keyPromptFilter(previous, proposed, m_controller.state().hexMode);
    });
    // textEdited fires for the user's edits but not for setText(), so text set by code does not
    // reach the controller this way.
    connect(m_key, &QLineEdit::textEdited, &m_controller, &AesKeyCheckController::keyTextChanged);
    fieldRow->addWidget(m_key, 1);
    m_visibility = new KeyVisibilityButton(m_key, catalogue, palette().color(QPalette::WindowText),
                                           body());
    fieldRow->addWidget(m_visibility);
    column->addLayout(fieldRow);

    m_invalid = new QLabel(catalogue.aesKeyCheckInvalidKey(), body());
    m_invalid->setObjectName(QStringLiteral("invalidKeyText"));
    Theme::styleAsErrorText(m_invalid);
    column->addWidget(m_invalid);

    column->addSpacing(8);
    m_save = new QCheckBox(catalogue.saveKey(), body());
    m_save->setObjectName(QStringLiteral("saveKeyCheckBox"));
    // Unlike toggled, clicked stays silent when showState() calls setChecked(), so showing a state
    // is not reported back as a user's choice.
    connect(m_save, &QCheckBox::clicked, &m_controller,
            &AesKeyCheckController::savePermanentlyChanged);
    column->addWidget(m_save);

    m_cancel = addButton(catalogue.cancelButton());
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        m_controller.reset();
        reject();
    });
    m_ok = addButton(catalogue.okButton());
    m_ok->setObjectName(QStringLiteral("okButton"));
    connect(m_ok, &QPushButton::clicked, this, &SecurityKeyDialog::submit);
    setDefaultButton(m_ok);
    setEscapeButton(m_cancel);
    // The user types the key straight away; Enter then confirms it.
    setInitialFocus(m_key);

    connect(&m_controller, &AesKeyCheckController::stateChanged, this,
            &SecurityKeyDialog::showState);
    // The signal reports changes only, so the starting state is shown by hand; until this call the
    // mode button has no label.
    showState(state);
}

void SecurityKeyDialog::showState(const AesKeyCheckState &state)
{
    m_mode->setText(state.hexMode ? QStringLiteral("0x") : QStringLiteral("Aa"));
    m_invalid->setVisible(state.invalid);
    m_save->setChecked(state.savePermanently);
}

void SecurityKeyDialog::submit()
{
    const bool installed = m_controller.checkKey(m_device, m_controller.state().keyText);
    // A failure without the invalid mark closes the dialog too: it stays open only for a key text
    // the user can correct here.
    if (!installed && m_controller.state().invalid)
        return;
    accept();
}
