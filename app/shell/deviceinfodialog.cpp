/*
 * Builds a pop-up that shows one device's data as captioned read-only fields, with its recent
 * changes below them when there are any. The constructor does the work: it copies the device's
 * values into a table of rows, turns each row into a caption and a field, then asks the change
 * history for the device's serial number. That history is one function shared by the whole
 * process, so setChangeHistory has to run before a dialog is constructed for its changes to
 * appear.
 */
#include "deviceinfodialog.h"

#include "messagecatalogue.h"
#include "udpdevice.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

constexpr int kFieldWidth = 320;

// Held inside a function, so it is constructed on first use and code running during static
// initialisation can already reach it. It starts empty, which the constructor has to allow for.
DeviceInfoDialog::ChangeHistory &changeHistory()
{
    static DeviceInfoDialog::ChangeHistory history;
    return history;
}

// The member pointer picks which address to read, so one helper serves five rows. A device without
// a network address gives empty text, and those rows stay in place with blank fields.
QString addressText(const std::optional<NetworkAddress> &address,
                    Ipv4Address NetworkAddress::*field)
{
    return address ? ((*address).*field).toString() : QString();
}

} // namespace

DeviceInfoDialog::DeviceInfoDialog(const UdpDevice &device, const MessageCatalogue &catalogue,
                                   QWidget *context)
    : OverlayDialog(context, OutsideClick::closes)
{
    setObjectName(QStringLiteral("deviceInfoDialog"));
    setIcon(u"info");
    setTitle(catalogue.deviceInfoTitle(), Qt::AlignHCenter);

    const auto &address = device.networkAddress;
    const QList<std::pair<QString, QString>> rows = {
        {catalogue.deviceSerialNumber(), device.serialNumber},
        {catalogue.deviceDeviceType(), device.deviceType},
        {catalogue.deviceFirmwareVersion(), device.version},
        {catalogue.deviceIpAddress(), addressText(address, &NetworkAddress::ipAddress)},
        {catalogue.deviceSubnetMask(), addressText(address, &NetworkAddress::subnetMask)},
        {catalogue.deviceDefaultGateway(), addressText(address, &NetworkAddress::defaultGateway)},
        {catalogue.devicePreferredDNSServer(), addressText(address, &NetworkAddress::preferredDNS)},
        {catalogue.deviceAlternativeDNSServer(),
         addressText(address, &NetworkAddress::alternativeDNS)},
        {catalogue.networkName(),
         device.networkInterface ? device.networkInterface->name : QString()},
    };

    auto *column = new QVBoxLayout(body());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    QColor labelColor = palette().color(QPalette::WindowText);
    labelColor.setAlphaF(0.7f);
    for (const auto &[label, value] : rows) {
        auto *caption = new QLabel(label, body());
        QFont small = caption->font();
        small.setPixelSize(12);
        caption->setFont(small);
        QPalette captionPalette = caption->palette();
        captionPalette.setColor(QPalette::WindowText, labelColor);
        caption->setPalette(captionPalette);

        auto *field = new QLineEdit(value, body());
        field->setReadOnly(true);
        field->setMinimumWidth(kFieldWidth);
        // Setting the text leaves the cursor at its end; back at 0, a value wider than the field
        // shows its beginning.
        field->setCursorPosition(0);
        m_fields.append(field);

        auto *pair = new QVBoxLayout;
        pair->setSpacing(0);
        pair->addWidget(caption);
        pair->addWidget(field);
        column->addLayout(pair);
    }

    // Calling an empty std::function throws, so without a history set the list is simply empty and
    // the whole block below is left out.
    const QStringList changes =
        changeHistory() ? changeHistory()(device.serialNumber) : QStringList();
    if (!changes.isEmpty()) {
        auto *caption = new QLabel(catalogue.lastChanges(), body());
        QFont small = caption->font();
        small.setPixelSize(12);
        caption->setFont(small);
        m_lastChanges = changes.join(u'\n');
        auto *list = new QLabel(m_lastChanges, body());
        list->setObjectName(QStringLiteral("lastChanges"));
        // What devices named themselves: never markup.
        list->setTextFormat(Qt::PlainText);
        list->setWordWrap(true);
        list->setMaximumWidth(kFieldWidth * 2);
        list->setTextInteractionFlags(Qt::TextSelectableByMouse);
        auto *pair = new QVBoxLayout;
        pair->setSpacing(0);
        pair->addWidget(caption);
        pair->addWidget(list);
        column->addLayout(pair);
    }

    addCancelButton(catalogue.closeButton());
}

void DeviceInfoDialog::setChangeHistory(ChangeHistory history)
{
    changeHistory() = std::move(history);
}
