#pragma once

#include "devicepage.h"
#include "networksettingscontroller.h"
#include "validators.h"

#include <QCoro/QCoroTask>

#include <QHash>
#include <QMap>

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class MessageCatalogue;
class OverlayDialog;

// Edits a copy of the device's network configuration: five addresses, three
// switches and the DNS name. Each address and the name are judged as they
// are typed; Save passes the key gate, writes the copy into the device's
// record and asks for the write. The banners report how it went.
class NetworkSettingsScreen : public DevicePage
{
    Q_OBJECT

public:
    // The validity keys of the checked fields, in the order of the page.
    static const QStringList &validityKeys();

    NetworkSettingsScreen(DevicePtr device, PageContext context, QWidget *parent = nullptr);

    // Announces the new visit; the controller answers with a fresh state.
    void start();
    void showState(const NetworkSettingsState &state);

    // The text field of a validity key, and the error text under it.
    QLineEdit *field(const QString &validityKey) const;
    QLabel *errorText(const QString &validityKey) const;
    QLabel *dnsNameCounter() const { return m_counter; }
    QCheckBox *dhcpBox() const { return m_dhcp; }
    QCheckBox *autoIpBox() const { return m_autoIp; }
    QCheckBox *encryptionBox() const { return m_encryption; }

Q_SIGNALS:
    void opened(const DevicePtr &device);
    void fieldValidityChanged(const DevicePtr &device, const QString &validityKey, bool valid);
    void saveRequested(const DevicePtr &device);

protected:
    void retranslate() override;
    void saveClicked() override;

private:
    struct TextRow
    {
        QString validityKey;
        QLabel *label = nullptr;
        QLineEdit *field = nullptr;
        QLabel *error = nullptr;
    };

    TextRow addTextRow(QWidget *form, const QString &validityKey, const QString &text);
    QCheckBox *addCheckBox(QWidget *form, bool checked, bool enabled, const char *objectName);
    void validate(const TextRow &row, const QString &text);
    QCoro::Task<> save();
    // Asks whether to save an address that other listed devices use.
    QCoro::Task<bool> confirmAddressInUse(const QStringList &users);
    // Asks whether to save values that can be meant but mostly are not.
    QCoro::Task<bool> confirmSaveAnyway(const QString &reasons);
    QCoro::Task<bool> confirmed(OverlayDialog *dialog, const MessageCatalogue &texts);
    // The error texts under the fields: the controller's verdict as typed,
    // or the reason the last Save was refused for.
    void showErrors();
    void updateCounter();
    void showDnsNameJudgement();

    QList<TextRow> m_textRows; // the five addresses, then the DNS name
    QCheckBox *m_dhcp = nullptr;
    QCheckBox *m_autoIp = nullptr;
    QCheckBox *m_encryption = nullptr;
    QLabel *m_counter = nullptr;
    QString m_deviceDnsName; // as read from the device
    QString m_dnsNameTaken;  // the field's text, as of its last edit taken
    // What an edit refused at the limit would have made, until the next
    // edit is taken.
    std::optional<DnsNameJudgement> m_dnsNameRefusal;
    std::optional<NetworkSettingsStatus> m_shownStatus;
    QMap<QString, bool> m_validity;
    // validity key -> why Save refused the value; shown until it is edited
    QHash<QString, QString> m_refusals;
};
