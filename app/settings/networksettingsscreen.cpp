#include "networksettingsscreen.h"

#include "dialogresult.h"
#include "fieldfilter.h"
#include "fieldmessages.h"
#include "messagecatalogue.h"
#include "networkrules.h"
#include "overlaydialog.h"
#include "validators.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace {

constexpr int kAddressCount = 5;
constexpr int kFormMargin = 16;

// Where a refusal is shown: under the field that holds the value, and for
// the switches under the address they leave without a fallback.
QString validityKeyOf(NetworkField field)
{
    switch (field) {
    case NetworkField::subnetMask:
        return u"subnetMask"_s;
    case NetworkField::defaultGateway:
        return u"defaultGateway"_s;
    case NetworkField::preferredDNS:
        return u"preferredDNS"_s;
    case NetworkField::alternativeDNS:
        return u"alternativeDNS"_s;
    case NetworkField::dnsName:
        return u"dnsName"_s;
    case NetworkField::ipAddress:
    case NetworkField::dhcp:
    case NetworkField::autoIp:
        break;
    }
    return u"ipAddress"_s;
}

QString shownAddress(const std::optional<NetworkConfiguration> &configuration,
                     Ipv4Address NetworkConfiguration::*field)
{
    return configuration ? ((*configuration).*field).toString() : QString();
}

} // namespace

const QStringList &NetworkSettingsScreen::validityKeys()
{
    static const QStringList keys{u"ipAddress"_s,    u"subnetMask"_s,     u"defaultGateway"_s,
                                  u"preferredDNS"_s, u"alternativeDNS"_s, u"dnsName"_s};
    return keys;
}

NetworkSettingsScreen::NetworkSettingsScreen(DevicePtr device, PageContext context,
                                             QWidget *parent)
    : DevicePage(std::move(device), std::move(context), SaveButton::shown, parent)
{
    setObjectName(QStringLiteral("networkSettingsScreen"));
    const std::optional<NetworkConfiguration> &config = this->device()->configuration;
    const QString &type = this->device()->deviceType;

    auto *form = new QWidget(this);
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(kFormMargin, kFormMargin, kFormMargin, kFormMargin);
    column->setSpacing(4);
    rows()->addWidget(form);

    const QStringList &keys = validityKeys();
    Ipv4Address NetworkConfiguration::*const addresses[kAddressCount] = {
        &NetworkConfiguration::ipAddress, &NetworkConfiguration::subnetMask,
        &NetworkConfiguration::defaultGateway, &NetworkConfiguration::preferredDNS,
        &NetworkConfiguration::alternativeDNS};
    for (int i = 0; i < kAddressCount; ++i) {
        m_textRows << addTextRow(form, keys[i], shownAddress(config, addresses[i]));
        installFieldFilter(m_textRows.last().field, ipv4InputFilter);
    }

    // Some families fix Auto IP or encryption themselves.
    m_dhcp = addCheckBox(form, config && config->dhcp, true, "dhcpBox");
    m_autoIp = addCheckBox(form, config && config->autoIp,
                           !type.startsWith(u"Orvu-Hub2"_s) && !type.startsWith(u"Quilt"_s),
                           "autoIpBox");
    m_encryption =
        addCheckBox(form, config && config->networkEncryption,
                    !type.startsWith(u"Orvu-Bridge"_s) && !type.startsWith(u"Quilt"_s),
                    "encryptionBox");

    m_deviceDnsName = config ? config->dnsName : QString();
    m_dnsNameTaken = m_deviceDnsName;
    TextRow dnsName = addTextRow(form, keys[kAddressCount], m_deviceDnsName);
    // Refuses typing past the limit but never cuts a longer name the device
    // already has: a Save that changed something else must keep it whole,
    // and the user may edit it within its length (it is judged too long
    // until it fits).
    const int room = std::max<int>(kDnsNameMaxLength, int(m_deviceDnsName.size()));
    auto *limit = installFieldFilter(dnsName.field, [room](const FieldValue &previous,
                                                          const FieldValue &proposed) {
        return characterLimitFilter(previous, proposed, room);
    });
    connect(limit, &FieldFilterValidator::refused, this, [this](const QString &proposed) {
        m_dnsNameRefusal = judgeDnsName(proposed);
        showDnsNameJudgement();
    });
    m_counter = new QLabel(form);
    m_counter->setObjectName(QStringLiteral("fieldLabel"));
    m_counter->setAlignment(Qt::AlignRight);
    // The counter sits on the error text's line, at its right end.
    auto *under = new QHBoxLayout;
    column->removeWidget(dnsName.error);
    under->addWidget(dnsName.error, 1);
    under->addWidget(m_counter);
    column->addLayout(under);
    connect(dnsName.field, &QLineEdit::textChanged, this, &NetworkSettingsScreen::updateCounter);
    connect(dnsName.field, &QLineEdit::textChanged, this, [this](const QString &text) {
        // A refused edit is reported as a change back to the same text;
        // only a change taken answers what the field said about it.
        if (text == m_dnsNameTaken)
            return;
        m_dnsNameTaken = text;
        m_dnsNameRefusal.reset();
        showDnsNameJudgement();
    });
    m_textRows << dnsName;
    updateCounter();
    showDnsNameJudgement();
    // Values that were never read would be written over the device's: a
    // form without them shows what it can and never saves.
    if (!config)
        forbidSaving();

    // Room so the floating button never covers the last field.
    rows()->addSpacing(100);
    retranslate();
}

NetworkSettingsScreen::TextRow NetworkSettingsScreen::addTextRow(QWidget *form,
                                                                 const QString &validityKey,
                                                                 const QString &text)
{
    auto *column = static_cast<QVBoxLayout *>(form->layout());
    TextRow row;
    row.validityKey = validityKey;
    row.label = makeFieldLabel(form);
    row.field = new QLineEdit(text, form);
    row.field->setObjectName(validityKey);
    row.error = new QLabel(form);
    Theme::styleAsErrorText(row.error);
    row.error->hide();
    column->addSpacing(8);
    column->addWidget(row.label);
    column->addWidget(row.field);
    column->addWidget(row.error);
    // Connected after the value is in: what came from the device is not judged.
    connect(row.field, &QLineEdit::textChanged, this,
            [this, row](const QString &changed) { validate(row, changed); });
    connect(row.field, &QLineEdit::textChanged, this, [this, key = row.validityKey] {
        if (m_refusals.remove(key))
            showErrors();
    });
    return row;
}

QCheckBox *NetworkSettingsScreen::addCheckBox(QWidget *form, bool checked, bool enabled,
                                              const char *objectName)
{
    auto *box = new QCheckBox(form);
    box->setObjectName(QString::fromLatin1(objectName));
    box->setChecked(checked);
    box->setEnabled(enabled);
    auto *column = static_cast<QVBoxLayout *>(form->layout());
    column->addSpacing(8);
    column->addWidget(box);
    return box;
}

void NetworkSettingsScreen::start()
{
    Q_EMIT opened(device());
}

void NetworkSettingsScreen::validate(const TextRow &row, const QString &text)
{
    // The name the device has may go back to it unchanged whatever it is;
    // a new name must keep the rules.
    const bool valid = row.validityKey == validityKeys().last()
                           ? text == m_deviceDnsName
                                 || judgeDnsName(text).problem == DnsNameJudgement::Problem::none
                           : isValidIpv4(text);
    Q_EMIT fieldValidityChanged(device(), row.validityKey, valid);
}

void NetworkSettingsScreen::showDnsNameJudgement()
{
    // Judged here, not by the validity map: a name read from the device is
    // judged as a typed one, though it may be saved back unchanged.
    const TextRow &row = m_textRows.last();
    const QString problem =
        dnsNameProblemText(m_dnsNameRefusal.value_or(judgeDnsName(m_dnsNameTaken)), catalogue());
    row.error->setText(problem);
    row.error->setVisible(!problem.isEmpty());
    markFieldInvalid(row.field, !problem.isEmpty());
}

void NetworkSettingsScreen::showState(const NetworkSettingsState &state)
{
    m_validity = state.validity;
    showErrors();
    if (m_shownStatus != state.status) {
        m_shownStatus = state.status;
        setSaving(state.status == NetworkSettingsStatus::updatePending);
    }
}

void NetworkSettingsScreen::showErrors()
{
    const MessageCatalogue &texts = catalogue();
    for (int i = 0; i < kAddressCount; ++i) {
        const TextRow &row = m_textRows[i];
        // A field not judged yet shows no error.
        const bool invalid = !m_validity.value(row.validityKey, true);
        const QString refusal = m_refusals.value(row.validityKey);
        row.error->setText(invalid || refusal.isEmpty() ? texts.ipValidationErrorText() : refusal);
        row.error->setVisible(invalid || !refusal.isEmpty());
        markFieldInvalid(row.field, invalid || !refusal.isEmpty());
    }
    // The DNS name shows its own judgement, unless saving refused it.
    const TextRow &name = m_textRows.last();
    const QString refusal = m_refusals.value(name.validityKey);
    if (refusal.isEmpty()) {
        showDnsNameJudgement();
        return;
    }
    name.error->setText(refusal);
    name.error->setVisible(true);
    markFieldInvalid(name.field, true);
}

void NetworkSettingsScreen::updateCounter()
{
    const QLineEdit *name = m_textRows.last().field;
    m_counter->setText(u"%1/%2"_s.arg(name->text().size()).arg(kDnsNameMaxLength));
    // Past the limit the count is the error's, in its colour.
    QPalette palette = m_counter->palette();
    palette.setColor(QPalette::WindowText, name->text().size() > kDnsNameMaxLength
                                               ? QColor::fromRgba(Theme::kErrorColor)
                                               : this->palette().color(QPalette::WindowText));
    m_counter->setPalette(palette);
}

void NetworkSettingsScreen::retranslate()
{
    DevicePage::retranslate();
    const MessageCatalogue &texts = catalogue();
    setWindowTitle(texts.deviceNetworkSettings());
    const QString labels[] = {texts.deviceIpAddress(),           texts.deviceSubnetMask(),
                              texts.deviceDefaultGateway(),      texts.devicePreferredDNSServer(),
                              texts.deviceAlternativeDNSServer(), texts.deviceDNSName()};
    for (int i = 0; i < m_textRows.size(); ++i)
        m_textRows[i].label->setText(labels[i]);
    showErrors();
    m_dhcp->setText(texts.deviceDHCP());
    m_autoIp->setText(texts.deviceAutoIP());
    m_encryption->setText(texts.deviceEncryptionEnabled());
}

void NetworkSettingsScreen::saveClicked()
{
    save();
}

QCoro::Task<> NetworkSettingsScreen::save()
{
    if (m_shownStatus == NetworkSettingsStatus::validationFailed || !device()->configuration)
        co_return;
    const bool passed = co_await keyGatePassed();
    if (!passed)
        co_return;
    const DevicePtr &device = this->device();

    if (device->configuration) {
        // Every address is read before the record changes, so a refused
        // save leaves the record as it was.
        std::array<Ipv4Address, kAddressCount> parsed;
        for (int i = 0; i < kAddressCount; ++i) {
            const TextRow &row = m_textRows[i];
            const auto address = Ipv4Address::fromString(row.field->text());
            if (!address) {
                Q_EMIT fieldValidityChanged(device, row.validityKey, false);
                co_return;
            }
            parsed[i] = *address;
        }
        // Values the device would take and then be out of reach with.
        NetworkConfiguration planned = *device->configuration;
        planned.ipAddress = parsed[0];
        planned.subnetMask = parsed[1];
        planned.defaultGateway = parsed[2];
        planned.preferredDNS = parsed[3];
        planned.alternativeDNS = parsed[4];
        planned.dhcp = m_dhcp->isChecked();
        planned.autoIp = m_autoIp->isChecked();
        planned.dnsName = m_textRows.last().field->text();
        m_refusals.clear();
        QStringList meantPerhaps;
        for (const NetworkProblem &problem :
             networkSettingsProblems(*device->configuration, planned, catalogue())) {
            if (problem.overridable)
                meantPerhaps << problem.reason;
            else if (!m_refusals.contains(validityKeyOf(problem.field)))
                m_refusals.insert(validityKeyOf(problem.field), problem.reason);
        }
        showErrors();
        if (!m_refusals.isEmpty())
            co_return;
        if (!meantPerhaps.isEmpty()) {
            const QPointer<NetworkSettingsScreen> self(this);
            const bool confirmed = co_await confirmSaveAnyway(meantPerhaps.join(u". "_s));
            if (!self || !confirmed)
                co_return;
        }
        if (parsed[0] != device->configuration->ipAddress && context().addressUsers) {
            const QStringList users = context().addressUsers(*device, parsed[0]);
            if (!users.isEmpty()) {
                const QPointer<NetworkSettingsScreen> self(this);
                const bool confirmed = co_await confirmAddressInUse(users);
                if (!self || !confirmed)
                    co_return;
            }
        }
        NetworkConfiguration &record = *device->configuration;
        record.ipAddress = parsed[0];
        record.subnetMask = parsed[1];
        record.defaultGateway = parsed[2];
        record.preferredDNS = parsed[3];
        record.alternativeDNS = parsed[4];
        record.dhcp = m_dhcp->isChecked();
        record.autoIp = m_autoIp->isChecked();
        record.networkEncryption = m_encryption->isChecked();
        record.dnsName = m_textRows.last().field->text();
    }
    Q_EMIT saveRequested(device);
}

QCoro::Task<bool> NetworkSettingsScreen::confirmAddressInUse(const QStringList &users)
{
    const MessageCatalogue &texts = context().catalogue;
    // The address asked about is the IP address field's, which has just
    // been read; named as the device will have it.
    const auto planned = Ipv4Address::fromString(m_textRows.first().field->text());
    auto *dialog = new OverlayDialog(this, OverlayDialog::OutsideClick::closes);
    dialog->setObjectName(QStringLiteral("addressInUseDialog"));
    dialog->setIcon(u"warning");
    dialog->setTitle(texts.confirmAddressInUse(planned ? planned->toString() : QString(),
                                               keptWhole(users.join(QStringLiteral(", ")))));
    co_return co_await confirmed(dialog, texts);
}

QCoro::Task<bool> NetworkSettingsScreen::confirmSaveAnyway(const QString &reasons)
{
    const MessageCatalogue &texts = context().catalogue;
    auto *dialog = new OverlayDialog(this, OverlayDialog::OutsideClick::closes);
    dialog->setObjectName(QStringLiteral("saveAnywayDialog"));
    dialog->setIcon(u"warning");
    dialog->setTitle(reasons + u". "_s + texts.saveAnyway());
    co_return co_await confirmed(dialog, texts);
}

QCoro::Task<bool> NetworkSettingsScreen::confirmed(OverlayDialog *dialog,
                                                   const MessageCatalogue &texts)
{
    dialog->addCancelButton(texts.cancelButton())->setObjectName(QStringLiteral("cancelButton"));
    // Says what it does: the question's answer is not a plain yes.
    QPushButton *ok = dialog->addButton(texts.saveAnywayButton());
    ok->setObjectName(QStringLiteral("okButton"));
    connect(ok, &QPushButton::clicked, dialog, &OverlayDialog::accept);
    dialog->open();
    auto waiting = dialogResult(dialog);
    const int result = co_await waiting;
    co_return result == OverlayDialog::Accepted;
}

QLineEdit *NetworkSettingsScreen::field(const QString &validityKey) const
{
    for (const TextRow &row : m_textRows) {
        if (row.validityKey == validityKey)
            return row.field;
    }
    return nullptr;
}

QLabel *NetworkSettingsScreen::errorText(const QString &validityKey) const
{
    for (const TextRow &row : m_textRows) {
        if (row.validityKey == validityKey)
            return row.error;
    }
    return nullptr;
}
