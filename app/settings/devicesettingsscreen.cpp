/*
 * Builds the menu of settings that one device offers and turns clicks on its rows into signals.
 * The entries offered are worked out from the device when the page is made and again when it is
 * shown, and the rows are rebuilt only if they changed. A row that is not offered is a null
 * pointer, so code that updates rows tests them first. Reading the specific values and uploading
 * firmware pass the key gate before their signal is sent; the read also sets a pending flag, which
 * showDeviceListState needs to open the form.
 */
#include "devicesettingsscreen.h"

#include "icons.h"
#include "menurow.h"
#include "messagecatalogue.h"
#include "progressdialog.h"
#include "restartentries.h"

#include <QLabel>
#include <QVBoxLayout>

DeviceSettingsScreen::DeviceSettingsScreen(DevicePtr device, PageContext context, QWidget *parent)
    : DevicePage(std::move(device), std::move(context), SaveButton::none, parent)
{
    setObjectName(QStringLiteral("deviceSettingsScreen"));
    // The parameter has been moved into the base class and hides the accessor of the same name,
    // hence the explicit this.
    buildEntries(menuEntriesFor(*this->device()));
    retranslate();
}

// Rows appear in the order they are added. A row is created without text, which retranslate()
// sets, and is recorded in m_rowWidgets so that the next rebuild can delete it.
MenuRow *DeviceSettingsScreen::addRow(QStringView iconName, bool forwardArrow,
                                      const char *objectName)
{
    const QColor &color = context().colors.text;
    auto *row = new MenuRow(iconName.isEmpty() ? QIcon() : themedIcon(iconName, color),
                            forwardArrow ? MenuRow::Arrow::forward : MenuRow::Arrow::none, color,
                            this);
    row->setObjectName(QString::fromLatin1(objectName));
    rows()->addWidget(row);
    m_rowWidgets << row;
    return row;
}

// Starts from nothing each time. The old rows are deleted at once, not later, so this must not run
// from a click on one of them; the constructor and showEvent are its callers.
void DeviceSettingsScreen::buildEntries(const MenuEntries &entries)
{
    // Deleting a widget also takes it out of its layout. The pointers below must be cleared with
    // it, because retranslate() and the show functions take a non-null one for a living row.
    qDeleteAll(m_rowWidgets);
    m_rowWidgets.clear();
    m_specific = m_network = m_key = m_firmware = nullptr;
    m_saveConfiguration = m_restoreConfiguration = nullptr;
    m_noSettings = nullptr;
    m_restart = nullptr;
    m_reset = nullptr;
    // Kept for showEvent, which compares it with the entries of that moment.
    m_entries = entries;

    if (entries.specificSettings) {
        m_specific = addRow(u"tune", true, "specificSettingsEntry");
        // The coroutine starts at the click and runs on by itself; the returned task is not kept.
        connect(m_specific, &MenuRow::clicked, this, [this] { readSpecificValues(); });
    }
    if (entries.networkSettings) {
        m_network = addRow(u"lan", true, "networkSettingsEntry");
        // No key gate here: the request goes out at once.
        connect(m_network, &MenuRow::clicked, this,
                [this] { Q_EMIT networkSettingsRequested(device()); });
    }
    if (entries.securityKey) {
        m_key = addRow(u"vpn_key", true, "securityKeyEntry");
        connect(m_key, &MenuRow::clicked, this,
                [this] { Q_EMIT securityKeyRequested(device()); });
    }
    if (entries.firmwareUpload) {
        m_firmware = addRow(u"system_update_alt", false, "firmwareUploadEntry");
        connect(m_firmware, &MenuRow::clicked, this, [this] { uploadFirmware(); });
    }
    // What the network page and the parameters hold, kept in a file: for
    // the devices that have settings to keep.
    if (entries.networkSettings) {
        m_saveConfiguration = addRow(u"save", false, "saveConfigurationEntry");
        // The gate is not run here for saving or restoring; saveConfigurationFile and
        // restoreConfigurationFile pass it themselves once a file is chosen.
        connect(m_saveConfiguration, &MenuRow::clicked, this,
                [this] { Q_EMIT configurationSaveRequested(device()); });
        m_restoreConfiguration = addRow(u"settings_backup_restore", false, "restoreConfigurationEntry");
        connect(m_restoreConfiguration, &MenuRow::clicked, this,
                [this] { Q_EMIT configurationRestoreRequested(device()); });
    }
    if (entries.restart) {
        m_restart = new RestartEntry(device(), context(), this);
        // Signal connected to signal: the entry handles its own confirmation and the page only
        // passes the result on.
        connect(m_restart, &ConfirmedEntry::deviceSelected, this,
                &DeviceSettingsScreen::rebootDeviceSelected);
        connect(m_restart, &ConfirmedEntry::confirmed, this,
                &DeviceSettingsScreen::restartRequested);
        rows()->addWidget(m_restart);
        m_rowWidgets << m_restart;
    }
    if (entries.factoryReset) {
        m_reset = new FactoryResetEntry(device(), context(), this);
        connect(m_reset, &ConfirmedEntry::deviceSelected, this,
                &DeviceSettingsScreen::resetDeviceSelected);
        connect(m_reset, &ConfirmedEntry::confirmed, this,
                &DeviceSettingsScreen::factoryResetRequested);
        rows()->addWidget(m_reset);
        m_rowWidgets << m_reset;
    }
    // Reached when the device offers no entry at all, so the page is not left blank under the
    // tile.
    if (!entries.any()) {
        // A statement, not an action: a plain row that takes no focus and
        // does not light up. Its margin is its row's layout's: the style
        // sheet resets a label's own contents margins when it polishes it.
        auto *row = new QWidget(this);
        auto *inset = new QVBoxLayout(row);
        inset->setContentsMargins(16, 16, 16, 16);
        m_noSettings = new QLabel(row);
        m_noSettings->setObjectName(QStringLiteral("noSettingsRow"));
        m_noSettings->setTextFormat(Qt::PlainText);
        m_noSettings->setWordWrap(true);
        QFont text = m_noSettings->font();
        text.setPixelSize(16);
        m_noSettings->setFont(text);
        inset->addWidget(m_noSettings);
        rows()->addWidget(row);
        // The outer row is recorded, not the label: deleting the row deletes the label with it.
        m_rowWidgets << row;
    }
    // The new rows have no text until this call.
    retranslate();
}

// Null when the device does not offer that entry, so callers must test the result.
MenuRow *DeviceSettingsScreen::entryRow(Entry entry) const
{
    switch (entry) {
    case Entry::specificSettings:
        return m_specific;
    case Entry::networkSettings:
        return m_network;
    case Entry::securityKey:
        return m_key;
    case Entry::firmwareUpload:
        return m_firmware;
    case Entry::restart:
        return m_restart;
    case Entry::factoryReset:
        return m_reset;
    case Entry::saveConfiguration:
        return m_saveConfiguration;
    case Entry::restoreConfiguration:
        return m_restoreConfiguration;
    }
    // For a value that no case matches. Leaving out a default lets the compiler warn about an
    // enumerator that is not handled.
    return nullptr;
}

// Runs after a rebuild and, through DevicePage::changeEvent, when the language changes. The base
// call sets the tile's button texts.
void DeviceSettingsScreen::retranslate()
{
    DevicePage::retranslate();
    const MessageCatalogue &texts = catalogue();
    setWindowTitle(texts.deviceSettings());
    if (m_specific)
        m_specific->setText(texts.changeDeviceSpecificConfig());
    if (m_network)
        m_network->setText(texts.changeNetworkSettings());
    if (m_key)
        m_key->setText(texts.changeAesKey());
    if (m_firmware)
        m_firmware->setText(texts.firmwareUpload());
    if (m_saveConfiguration)
        m_saveConfiguration->setText(texts.saveConfiguration());
    if (m_restoreConfiguration)
        m_restoreConfiguration->setText(texts.restoreConfiguration());
    if (m_noSettings)
        m_noSettings->setText(texts.noSettingsAvailable());
}

void DeviceSettingsScreen::showEvent(QShowEvent *event)
{
    // The entries are decided anew whenever the page is drawn.
    const MenuEntries entries = menuEntriesFor(*device());
    // Unchanged entries keep their rows, and with them the keyboard focus.
    if (entries != m_entries) {
        buildEntries(entries);
        // A rebuilt entry knows nothing of states reported earlier, so it is given the remembered
        // one. The same holds for the reset entry.
        if (m_restart)
            m_restart->showState(m_rebootWithoutDevice);
        if (m_reset)
            m_reset->showState(m_resetWithoutDevice);
    }
    // Comes after the rebuild, because the base class takes its first snapshot of the page's
    // fields here.
    DevicePage::showEvent(event);
}

void DeviceSettingsScreen::showDeviceListState(const DeviceListState &state)
{
    // A read can end after the user left the page that asked and opened
    // another: only the page of the device that was read, and only one that
    // asked, opens the form.
    if (state.valuesDevice != device() || !m_readPending)
        return;
    // Without this, values loaded later for another reason would open the form although this
    // request had failed.
    if (state.kind == DeviceListStateKind::SpecificValuesFailed)
        m_readPending = false; // the banner reports it
    // Other kinds leave the flag as it is, so a read still under way goes on waiting.
    if (state.kind != DeviceListStateKind::SpecificValuesLoaded)
        return;
    // Cleared before the signal, so a second SpecificValuesLoaded for the same device does not
    // open the form again.
    m_readPending = false;
    context().progress.close();
    Q_EMIT specificSettingsRequested(device());
}

void DeviceSettingsScreen::showRebootState(const RestartState &state)
{
    // True only for an initial state that names no device; an initial state with a device gives
    // false. It is stored even when there is no restart row, since showEvent may build one later.
    m_rebootWithoutDevice = state.isInitial() && !state.device;
    if (m_restart)
        m_restart->showState(m_rebootWithoutDevice);
}

void DeviceSettingsScreen::showResetState(const RestartState &state)
{
    // Kept apart from the restart flag, so the state of one action does not change the other's
    // row.
    m_resetWithoutDevice = state.isInitial() && !state.device;
    if (m_reset)
        m_reset->showState(m_resetWithoutDevice);
}

void DeviceSettingsScreen::showFirmwareUploadState(const FirmwareUploadState &)
{
    // The entry looks the same in every state of the upload.
    if (m_firmware)
        m_firmware->update();
}

// Asks for the values and returns; the form opens later, when showDeviceListState sees them
// loaded.
QCoro::Task<> DeviceSettingsScreen::readSpecificValues()
{
    const bool passed = co_await keyGatePassed();
    // False can also mean that the page is gone, so no member may be touched on this path.
    if (!passed)
        co_return;
    context().progress.show(this, catalogue().pleaseWait());
    // Set before the signal: a directly connected receiver may report its state during the emit,
    // and showDeviceListState ignores a state that arrives while nothing is pending.
    m_readPending = true;
    Q_EMIT specificValuesRequested(device());
}

// Sends only the request after the gate; unlike the values read, it shows no progress and sets no
// pending flag.
QCoro::Task<> DeviceSettingsScreen::uploadFirmware()
{
    const bool passed = co_await keyGatePassed();
    if (passed)
        Q_EMIT firmwareUploadRequested(device());
}
