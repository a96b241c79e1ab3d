<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name>MessageCatalogue</name>
    <message id="_locale">
        <source>en</source>
        <translation>de</translation>
    </message>
    <message id="about">
        <source>Info</source>
        <translation>Info</translation>
    </message>
    <message id="aesKey">
        <source>Security key</source>
        <translation>Sicherheitsschlüssel</translation>
    </message>
    <message id="aesKeyCheckInvalidKey">
        <source>The security key is invalid.</source>
        <translation>Der Sicherheitsschlüssel ist ungültig.</translation>
    </message>
    <message id="aesKeyCheckTitle">
        <source>Enter security key</source>
        <translation>Sicherheitsschlüssel eingeben</translation>
    </message>
    <message id="aesKeyEnterNew">
        <source>New security key</source>
        <translation>Neuer Sicherheitsschlüssel</translation>
    </message>
    <message id="aesKeyReEnterNew">
        <source>Re-type new security key</source>
        <translation>Neuen Sicherheitsschlüssel wiederholen</translation>
    </message>
    <message id="appName">
        <source>Kelvarion</source>
        <translation>Kelvarion</translation>
    </message>
    <message id="cancelButton">
        <source>CANCEL</source>
        <translation>ABBRECHEN</translation>
    </message>
    <message id="changeAesKey">
        <source>Change security key</source>
        <translation>Sicherheitsschlüssel ändern</translation>
    </message>
    <message id="changeDeviceSpecificConfig">
        <source>Change device specific settings</source>
        <translation>Gerätespezifische Einstellungen anpassen</translation>
    </message>
    <message id="changeNetworkSettings">
        <source>Change network settings</source>
        <translation>Netzwerkeinstellungen anpassen</translation>
    </message>
    <message id="closeButton">
        <source>CLOSE</source>
        <translation>SCHLIESSEN</translation>
    </message>
    <message id="columnTitleDeviceType">
        <source>Device type</source>
        <translation>Gerätetyp</translation>
    </message>
    <message id="columnTitleSerialNumber">
        <source>Serial number</source>
        <translation>Seriennummer</translation>
    </message>
    <message id="columnTitleVersion">
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message id="confirmRebootDevice">
        <source>Restart device?</source>
        <translation>Gerät neu starten?</translation>
    </message>
    <message id="confirmRestoreFactorySettings">
        <source>Restore to factory settings?</source>
        <translation>Werksreset durchführen?</translation>
    </message>
    <message id="deviceAlternativeDNSServer">
        <source>Alternative DNS Server</source>
        <translation>Alternativer DNS-Server</translation>
    </message>
    <message id="deviceAutoIP">
        <source>Auto IP</source>
        <translation>Auto IP</translation>
    </message>
    <message id="deviceDHCP">
        <source>DHCP</source>
        <translation>DHCP</translation>
    </message>
    <message id="deviceDNSName">
        <source>DNS Name</source>
        <translation>DNS-Name</translation>
    </message>
    <message id="deviceDefaultGateway">
        <source>Default Gateway</source>
        <translation>Standardgateway</translation>
    </message>
    <message id="deviceDeviceType">
        <source>Device Type</source>
        <translation>Gerätetyp</translation>
    </message>
    <message id="deviceEncryptionEnabled">
        <source>Network encryption</source>
        <translation>Netzwerkverschlüsselung</translation>
    </message>
    <message id="deviceFirmwareVersion">
        <source>Firmware Version</source>
        <translation>Firmware Version</translation>
    </message>
    <message id="deviceInfoTitle">
        <source>Device Info</source>
        <translation>Geräteinfo</translation>
    </message>
    <message id="deviceIpAddress">
        <source>IP Address</source>
        <translation>IP-Adresse</translation>
    </message>
    <message id="deviceNetworkSettings">
        <source>Network settings</source>
        <translation>Netzwerkeinstellungen</translation>
    </message>
    <message id="devicePreferredDNSServer">
        <source>Preferred DNS Server</source>
        <translation>Bevorzugter DNS-Server</translation>
    </message>
    <message id="deviceSerialNumber">
        <source>Serial Number</source>
        <translation>Seriennummer</translation>
    </message>
    <message id="deviceSettings">
        <source>Device settings</source>
        <translation>Geräteeinstellungen</translation>
    </message>
    <message id="deviceSpecificConfig">
        <source>Device specific settings</source>
        <translation>Gerätespezifische Einstellungen</translation>
    </message>
    <message id="deviceSubnetMask">
        <source>Subnet Mask</source>
        <translation>Subnetzmaske</translation>
    </message>
    <message id="dismissButton">
        <source>DISMISS</source>
        <translation>AUSBLENDEN</translation>
    </message>
    <message id="dnsNameValidationErrorText">
        <source>Please enter valid DNS name</source>
        <translation>Bitte geben Sie einen gültigen DNS-Namen ein</translation>
    </message>
    <message id="encParameterInfo">
        <source>Encrypted parameter %1. Current value may not be visible</source>
        <translation>Verschlüsselter Parameter %1. Aktueller Wert eventuell nicht sichtbar</translation>
    </message>
    <message id="encParameterTooltip">
        <source>Changes only possible with network encryption enabled</source>
        <translation>Änderungen nur bei aktivierter Netzwerkverschlüsselung möglich</translation>
    </message>
    <message id="firmwareDone">
        <source>Firmware successfully uploaded</source>
        <translation>Firmware erfolgreich hochgeladen</translation>
    </message>
    <message id="firmwareError">
        <source>Error uploading firmware</source>
        <translation>Fehler beim Hochladen der Firmware</translation>
    </message>
    <message id="firmwareUpload">
        <source>Upload firmware</source>
        <translation>Firmware hochladen</translation>
    </message>
    <message id="firmwareNotAsked">
        <source>the device could not be asked into its bootloader</source>
        <translation>das Gerät konnte nicht in seinen Bootloader geschickt werden</translation>
    </message>
    <message id="firmwareNoBootloader">
        <source>the device did not answer from its bootloader after the wait</source>
        <translation>das Gerät hat nach der Wartezeit nicht aus seinem Bootloader geantwortet</translation>
    </message>
    <message id="firmwareUpdateRefused">
        <source>the bootloader did not take the update</source>
        <translation>der Bootloader hat das Update nicht angenommen</translation>
    </message>
    <message id="firmwareBlockUnanswered">
        <source>block %1 of %2 got no answer, or an answer for another block</source>
        <translation>Block %1 von %2 blieb ohne Antwort oder bekam die Antwort für einen anderen Block</translation>
    </message>
    <message id="firmwareLastBlock">
        <source>the last block got no answer, or the device did not restart after it</source>
        <translation>der letzte Block blieb ohne Antwort, oder das Gerät ist danach nicht neu gestartet</translation>
    </message>
    <message id="firmwareStoppedBeforeSending">
        <source>stopped before anything was sent</source>
        <translation>angehalten, bevor etwas gesendet wurde</translation>
    </message>
    <message id="firmwareStoppedBeforeBlocks">
        <source>stopped before the first block</source>
        <translation>vor dem ersten Block angehalten</translation>
    </message>
    <message id="firmwareStoppedBeforeBlock">
        <source>stopped before block %1 of %2</source>
        <translation>vor Block %1 von %2 angehalten</translation>
    </message>
    <message id="firmwareStageEntering">
        <source>Asking the device into its bootloader</source>
        <translation>Gerät wird in seinen Bootloader geschickt</translation>
    </message>
    <message id="firmwareStageWaiting">
        <source>Waiting for the bootloader</source>
        <translation>Warten auf den Bootloader</translation>
    </message>
    <message id="firmwareStageFinding">
        <source>Looking for the bootloader</source>
        <translation>Bootloader wird gesucht</translation>
    </message>
    <message id="firmwareStageAnnouncing">
        <source>Announcing the update</source>
        <translation>Update wird angekündigt</translation>
    </message>
    <message id="firmwareStageWriting">
        <source>Writing block %1 of %2</source>
        <translation>Block %1 von %2 wird geschrieben</translation>
    </message>
    <message id="firmwareStageRestarting">
        <source>Waiting for the device to restart</source>
        <translation>Warten auf den Neustart des Geräts</translation>
    </message>
    <message id="firmwareNowVersion">
        <source>It now runs version %1.</source>
        <translation>Es läuft jetzt mit Version %1.</translation>
    </message>
    <message id="firmwareNotBack">
        <source>The device has not answered since its restart; F5 scans again.</source>
        <translation>Das Gerät hat seit seinem Neustart nicht geantwortet; F5 sucht erneut.</translation>
    </message>
    <message id="firmwareInBootloader">
        <source>It now waits in its bootloader; uploading again brings it back.</source>
        <translation>Es wartet jetzt in seinem Bootloader; ein erneutes Hochladen holt es zurück.</translation>
    </message>
    <message id="hideButton">
        <source>HIDE</source>
        <translation>AUSBLENDEN</translation>
    </message>
    <message id="batchConfigurationUnreadable">
        <source>the network configuration could not be read</source>
        <translation>die Netzwerkkonfiguration konnte nicht gelesen werden</translation>
    </message>
    <message id="batchKeyRefused">
        <source>no usable security key</source>
        <translation>kein verwendbarer Sicherheitsschlüssel</translation>
    </message>
    <message id="batchAlreadyAtVersion">
        <source>already at version %1</source>
        <translation>hat bereits Version %1</translation>
    </message>
    <message id="batchRestartRefused">
        <source>the device did not confirm the restart</source>
        <translation>das Gerät hat den Neustart nicht bestätigt</translation>
    </message>
    <message id="batchResetRefused">
        <source>the device did not confirm the factory reset</source>
        <translation>das Gerät hat das Zurücksetzen nicht bestätigt</translation>
    </message>
    <message id="batchNotStarted">
        <source>not started: the run was stopped</source>
        <translation>nicht begonnen: der Lauf wurde angehalten</translation>
    </message>
    <message id="batchWaitsInBootloader">
        <source>waits in its bootloader</source>
        <translation>wartet in seinem Bootloader</translation>
    </message>
    <message id="batchWaiting">
        <source>Waiting</source>
        <translation>Wartet</translation>
    </message>
    <message id="batchUpdated">
        <source>Updated</source>
        <translation>Aktualisiert</translation>
    </message>
    <message id="batchUpdatedTo">
        <source>Updated to version %1</source>
        <translation>Auf Version %1 aktualisiert</translation>
    </message>
    <message id="batchRestarted">
        <source>Restarted</source>
        <translation>Neu gestartet</translation>
    </message>
    <message id="batchReset">
        <source>Reset to factory settings</source>
        <translation>Auf Werkseinstellungen zurückgesetzt</translation>
    </message>
    <message id="batchRestarting">
        <source>Restarting</source>
        <translation>Wird neu gestartet</translation>
    </message>
    <message id="batchFailed">
        <source>Failed: %1</source>
        <translation>Fehlgeschlagen: %1</translation>
    </message>
    <message id="batchSkipped">
        <source>Skipped: %1</source>
        <translation>Übersprungen: %1</translation>
    </message>
    <message id="batchStopped">
        <source>Not started</source>
        <translation>Nicht begonnen</translation>
    </message>
    <message id="batchFirmwareTitle">
        <source>Updating the firmware of %1 devices</source>
        <translation>Firmware von %1 Geräten wird aktualisiert</translation>
    </message>
    <message id="batchRestartTitle">
        <source>Restarting %1 devices</source>
        <translation>%1 Geräte werden neu gestartet</translation>
    </message>
    <message id="batchSummary">
        <source>%1 done, %2 failed, %3 skipped or not started</source>
        <translation>%1 erledigt, %2 fehlgeschlagen, %3 übersprungen oder nicht begonnen</translation>
    </message>
    <message id="batchStopping">
        <source>Stopping after the requests in flight…</source>
        <translation>Wird nach den laufenden Anfragen angehalten …</translation>
    </message>
    <message id="stopButton">
        <source>STOP</source>
        <translation>ANHALTEN</translation>
    </message>
    <message id="selectedDevices">
        <source>%1 devices selected</source>
        <translation>%1 Geräte ausgewählt</translation>
    </message>
    <message id="updateFirmwareAction">
        <source>Update firmware…</source>
        <translation>Firmware aktualisieren …</translation>
    </message>
    <message id="restartAction">
        <source>Restart</source>
        <translation>Neu starten</translation>
    </message>
    <message id="confirmBatchRestart">
        <source>Restart these %1 devices?</source>
        <translation>Diese %1 Geräte neu starten?</translation>
    </message>
    <message id="restartButton">
        <source>RESTART</source>
        <translation>NEU STARTEN</translation>
    </message>
    <message id="closeDuringWork">
        <source>Devices are still being updated or restarted. Closing now stops after the requests in flight and may leave devices in their bootloader.</source>
        <translation>Geräte werden noch aktualisiert oder neu gestartet. Schließen hält nach den laufenden Anfragen an und kann Geräte in ihrem Bootloader zurücklassen.</translation>
    </message>
    <message id="closeAnywayButton">
        <source>CLOSE ANYWAY</source>
        <translation>TROTZDEM SCHLIESSEN</translation>
    </message>
    <message id="hideKey">
        <source>Hide key</source>
        <translation>Schlüssel verbergen</translation>
    </message>
    <message id="ipValidationErrorText">
        <source>Please enter valid IPv4 address</source>
        <translation>Bitte geben Sie eine gültige IPv4 Adresse ein</translation>
    </message>
    <message id="networkName">
        <source>Network interface</source>
        <translation>Netzwerkadapter</translation>
    </message>
    <message id="noSettingsAvailable">
        <source>No settings available for this device</source>
        <translation>Für dieses Gerät stehen keine Einstellungsmöglichkeiten zur Verfügung.</translation>
    </message>
    <message id="okButton">
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message id="pleaseWait">
        <source>Please wait...</source>
        <translation>Bitte warten...</translation>
    </message>
    <message id="readFailed">
        <source>could not be read</source>
        <translation>konnten nicht ausgelesen werden</translation>
    </message>
    <message id="rebootDevice">
        <source>Restart device</source>
        <translation>Gerät neu starten</translation>
    </message>
    <message id="rebootFailed">
        <source>could not be restarted</source>
        <translation>konnte nicht neu gestartet werden</translation>
    </message>
    <message id="rebootedSuccessfully">
        <source>was restarted successfully</source>
        <translation>wurde erfolgreich neu gestartet</translation>
    </message>
    <message id="refreshButtonTooltip">
        <source>Refresh device list</source>
        <translation>Geräteliste aktualisieren</translation>
    </message>
    <message id="refreshDevices">
        <source>Please reload the device list in a few seconds</source>
        <translation>Bitte die Geräteliste in ein paar Sekunden neu laden</translation>
    </message>
    <message id="resetFailed">
        <source>could not be reset</source>
        <translation>konnte nicht zurückgesetzt werden</translation>
    </message>
    <message id="resetKeys">
        <source>Reset stored keys</source>
        <translation>Gespeicherte Schlüssel zurücksetzen</translation>
    </message>
    <message id="resetSuccessfully">
        <source>was reset successfully</source>
        <translation>wurde erfolgreich zurückgesetzt</translation>
    </message>
    <message id="restoreFactorySettings">
        <source>Restore to factory settings</source>
        <translation>Werksreset durchführen</translation>
    </message>
    <message id="saveButton">
        <source>SAVE</source>
        <translation>SPEICHERN</translation>
    </message>
    <message id="saveKey">
        <source>Save key permanently</source>
        <translation>Schlüssel dauerhaft speichern</translation>
    </message>
    <message id="saveTooltip">
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message id="sendEmpty">
        <source>Send empty value</source>
        <translation>Leeren Wert senden</translation>
    </message>
    <message id="sendEmptyTooltip">
        <source>Empty values are normally not sent with encrypted parameters to prevent accidental overwriting</source>
        <translation>Leere Werte werden bei verschlüsselten Parametern normalerweise nicht mitgesendet, um unabsichtliches Überschreiben zu verhindern</translation>
    </message>
    <message id="showKey">
        <source>Show key</source>
        <translation>Schlüssel anzeigen</translation>
    </message>
    <message id="updateFailed">
        <source>could not be updated</source>
        <translation>konnten nicht aktualisiert werden</translation>
    </message>
    <message id="valueRequired">
        <source>Please enter a value</source>
        <translation>Bitte einen Wert eingeben</translation>
    </message>
    <message id="valuesDoNotMatch">
        <source>Values do not match</source>
        <translation>Die Werte stimmen nicht überein</translation>
    </message>
    <message id="wasSuccessfullyUpdated">
        <source>was successfully updated</source>
        <translation>wurde erfolgreich aktualisiert</translation>
    </message>
    <message id="wereSuccessfullyUpdated">
        <source>were successfully updated</source>
        <translation>wurden erfolgreich aktualisiert</translation>
    </message>
    <message id="searchAddresses">
        <source>Search addresses…</source>
        <translation>Suchadressen…</translation>
    </message>
    <message id="searchAddressesHint">
        <source>One address, range or block per line, for example 198.19.5.7, 198.19.5.1-198.19.5.254 or 198.19.5.0/24. Every scan also asks these addresses directly, for devices behind a router.</source>
        <translation>Eine Adresse, ein Bereich oder ein Block pro Zeile, zum Beispiel 198.19.5.7, 198.19.5.1-198.19.5.254 oder 198.19.5.0/24. Jede Suche fragt diese Adressen zusätzlich direkt, für Geräte hinter einem Router.</translation>
    </message>
    <message id="searchEntryMalformed">
        <source>Not an address, a range or a block</source>
        <translation>Keine Adresse, kein Bereich und kein Block</translation>
    </message>
    <message id="searchEntryNotUnicast">
        <source>Not a device address</source>
        <translation>Keine Geräteadresse</translation>
    </message>
    <message id="searchEntryReversed">
        <source>The range ends before it starts</source>
        <translation>Der Bereich endet vor seinem Anfang</translation>
    </message>
    <message id="searchEntryTooLarge">
        <source>Larger than a /16 (65,536 addresses)</source>
        <translation>Größer als ein /16 (65.536 Adressen)</translation>
    </message>
    <message id="scanEvery30Seconds">
        <source>Scan every 30 seconds</source>
        <translation>Alle 30 Sekunden suchen</translation>
    </message>
    <message id="exportDeviceList">
        <source>Export device list…</source>
        <translation>Geräteliste exportieren…</translation>
    </message>
    <message id="csvFiles">
        <source>CSV files (*.csv)</source>
        <translation>CSV-Dateien (*.csv)</translation>
    </message>
    <message id="jsonFiles">
        <source>JSON files (*.json)</source>
        <translation>JSON-Dateien (*.json)</translation>
    </message>
    <message id="exportFailed">
        <source>The device list could not be written to %1</source>
        <translation>Die Geräteliste konnte nicht nach %1 geschrieben werden</translation>
    </message>
    <message id="sortBy">
        <source>Sort by</source>
        <translation>Sortieren nach</translation>
    </message>
    <message id="orderFound">
        <source>Order found</source>
        <translation>Fundreihenfolge</translation>
    </message>
    <message id="exportDone">
        <source>Device list saved as %1</source>
        <translation>Geräteliste gespeichert als %1</translation>
    </message>
    <message id="ipConflictWith">
        <source>IP address also used by %1</source>
        <translation>IP-Adresse wird auch von %1 verwendet</translation>
    </message>
    <message id="confirmAddressInUse">
        <source>%1 is already used by %2. Save anyway?</source>
        <translation>%1 wird bereits von %2 verwendet. Trotzdem speichern?</translation>
    </message>
    <message id="lastSeen">
        <source>Last seen %1</source>
        <translation>Zuletzt gesehen %1</translation>
    </message>
    <message id="newKeyNotStored">
        <source>The key store could not take the new key; the device's key is no longer stored</source>
        <translation>Der Schlüsselspeicher konnte den neuen Schlüssel nicht aufnehmen; der Schlüssel des Geräts ist nicht mehr gespeichert</translation>
    </message>
    <message id="searchAddressesTooMany">
        <source>%1 addresses in all, more than a scan may ask (65,536)</source>
        <translation>Insgesamt %1 Adressen, mehr als eine Suche abfragen darf (65.536)</translation>
    </message>
    <message id="searchAddressesUnused">
        <source>The search addresses in settings.ini name %1 addresses, more than a scan may ask (65,536): none of them is searched until the list is shorter</source>
        <translation>Die Suchadressen in settings.ini nennen %1 Adressen, mehr als eine Suche abfragen darf (65.536): Keine davon wird abgefragt, bis die Liste kürzer ist</translation>
    </message>
    <message id="subnetMaskNotContiguous">
        <source>A subnet mask is a run of ones followed by zeros, such as 255.255.255.0</source>
        <translation>Eine Subnetzmaske besteht aus Einsen, gefolgt von Nullen, etwa 255.255.255.0</translation>
    </message>
    <message id="ipAddressMulticast">
        <source>A multicast address cannot be a device&apos;s address</source>
        <translation>Eine Multicast-Adresse kann keine Geräteadresse sein</translation>
    </message>
    <message id="ipAddressLoopback">
        <source>A loopback address (127.x.x.x) never leaves the device</source>
        <translation>Eine Loopback-Adresse (127.x.x.x) verlässt das Gerät nie</translation>
    </message>
    <message id="ipAddressReserved">
        <source>This address is reserved and cannot be a device&apos;s address</source>
        <translation>Diese Adresse ist reserviert und kann keine Geräteadresse sein</translation>
    </message>
    <message id="ipAddressMissing">
        <source>Without DHCP or Auto IP the device needs an address other than 0.0.0.0</source>
        <translation>Ohne DHCP oder Auto IP braucht das Gerät eine andere Adresse als 0.0.0.0</translation>
    </message>
    <message id="ipAddressIsSubnetBroadcast">
        <source>This is the broadcast address of the subnet %1</source>
        <translation>Das ist die Broadcast-Adresse des Subnetzes %1</translation>
    </message>
    <message id="ipAddressIsSubnetAddress">
        <source>This is the address of the subnet %1 itself</source>
        <translation>Das ist die Adresse des Subnetzes %1 selbst</translation>
    </message>
    <message id="gatewayOutsideSubnet">
        <source>The gateway lies outside the device&apos;s subnet %1</source>
        <translation>Das Gateway liegt außerhalb des Subnetzes %1 des Geräts</translation>
    </message>
    <message id="dnsNameHyphen">
        <source>A DNS name cannot start or end with a hyphen</source>
        <translation>Ein DNS-Name kann nicht mit einem Bindestrich beginnen oder enden</translation>
    </message>
    <message id="saveAnyway">
        <source>Save anyway?</source>
        <translation>Trotzdem speichern?</translation>
    </message>
    <message id="cliForceSavesAnyway">
        <source>%1; --force saves it anyway</source>
        <translation>%1; --force speichert trotzdem</translation>
    </message>
    <message id="cliSavedAnyway">
        <source>%1; saved anyway (--force)</source>
        <translation>%1; trotzdem gespeichert (--force)</translation>
    </message>
    <message id="cliNothingToChange">
        <source>nothing to change: give at least one of --ip, --mask, --gateway, --dns1, --dns2, --dhcp, --autoip, --encryption, --dns-name</source>
        <translation>nichts zu ändern: mindestens eine der Optionen --ip, --mask, --gateway, --dns1, --dns2, --dhcp, --autoip, --encryption, --dns-name angeben</translation>
    </message>
    <message id="cliAlreadyAsGiven">
        <source>%1: the network settings are already as given; nothing was sent</source>
        <translation>%1: die Netzwerkeinstellungen sind bereits wie angegeben; nichts wurde gesendet</translation>
    </message>
    <message id="cliDeviceNotFound">
        <source>device %1 not found; &quot;kelvarion-cli scan&quot; lists the devices that answer, and --address ENTRY searches a subnet that no broadcast reaches</source>
        <translation>Gerät %1 nicht gefunden; &quot;kelvarion-cli scan&quot; listet die Geräte, die antworten, und --address ENTRY durchsucht ein Subnetz, das kein Broadcast erreicht</translation>
    </message>
    <message id="cliConfigurationUnreadable">
        <source>%1: the network configuration could not be read</source>
        <translation>%1: die Netzwerkkonfiguration konnte nicht gelesen werden</translation>
    </message>
    <message id="cliKeyIgnored">
        <source>%1 ignored the security key it was given, while it still answers requests without one: the key is wrong, and is no longer used or stored</source>
        <translation>%1 hat den angegebenen Sicherheitsschlüssel nicht angenommen, antwortet aber weiter auf Anfragen ohne Schlüssel: Der Schlüssel ist falsch und wird weder verwendet noch gespeichert</translation>
    </message>
    <message id="cliKeyRequired">
        <source>%1 needs its security key: give it with --key-file FILE or --hex-key-file FILE, the environment variable KELVARION_KEY or KELVARION_HEX_KEY, or type it at the prompt (without --no-prompt)</source>
        <translation>%1 braucht seinen Sicherheitsschlüssel: mit --key-file DATEI oder --hex-key-file DATEI angeben, in der Umgebungsvariable KELVARION_KEY oder KELVARION_HEX_KEY, oder an der Eingabeaufforderung eintippen (ohne --no-prompt)</translation>
    </message>
    <message id="cliKeyPrompt">
        <source>Security key for %1: </source>
        <translation>Sicherheitsschlüssel für %1: </translation>
    </message>
    <message id="cliKeyFileUnreadable">
        <source>the key file %1 cannot be read: %2</source>
        <translation>die Schlüsseldatei %1 kann nicht gelesen werden: %2</translation>
    </message>
    <message id="cliKeyTextRule">
        <source>a key given as text is used as written, spaces included, and may hold any characters but control characters such as tabs</source>
        <translation>ein als Text angegebener Schlüssel gilt so, wie er geschrieben ist, Leerzeichen eingeschlossen, und darf alle Zeichen außer Steuerzeichen wie Tabulatoren enthalten</translation>
    </message>
    <message id="cliHexKeyRule">
        <source>a key given in hexadecimal is 32, 48 or 64 hexadecimal digits (16, 24 or 32 bytes)</source>
        <translation>ein hexadezimal angegebener Schlüssel besteht aus 32, 48 oder 64 Hexadezimalziffern (16, 24 oder 32 Bytes)</translation>
    </message>
    <message id="cliLineTooLong">
        <source>%1: the first line is longer than %2 bytes, far more than a key or a secret; refused without reading on</source>
        <translation>%1: die erste Zeile ist länger als %2 Bytes, viel mehr als ein Schlüssel oder ein Geheimnis; abgelehnt, ohne weiterzulesen</translation>
    </message>
    <message id="cliTypedTooLong">
        <source>what was typed is longer than %1 bytes</source>
        <translation>die Eingabe ist länger als %1 Bytes</translation>
    </message>
    <message id="cliDefaultKeyNotConfigured">
        <source>%1 uses the default key of its family, which is not configured: set [defaultKeys] %2= in %3 (32 hexadecimal digits)</source>
        <translation>%1 verwendet den Standardschlüssel seiner Gerätefamilie, der nicht eingerichtet ist: [defaultKeys] %2= in %3 setzen (32 Hexadezimalziffern)</translation>
    </message>
    <message id="cliNewKeyEmpty">
        <source>the new key file %1 holds an empty key; give --allow-empty-key if that is meant</source>
        <translation>die neue Schlüsseldatei %1 enthält einen leeren Schlüssel; --allow-empty-key angeben, wenn das gewollt ist</translation>
    </message>
    <message id="cliKeySaveWarning">
        <source>warning: the key could not be saved: %1</source>
        <translation>Warnung: der Schlüssel konnte nicht gespeichert werden: %1</translation>
    </message>
    <message id="cliKeyStoreNotWritten">
        <source>%1 could not be written</source>
        <translation>%1 konnte nicht geschrieben werden</translation>
    </message>
    <message id="cliKeyStoreUnusable">
        <source>the key store in %1 cannot be used</source>
        <translation>der Schlüsselspeicher in %1 kann nicht verwendet werden</translation>
    </message>
    <message id="cliKeyStoreNotChanged">
        <source>the key store %1 could not be changed</source>
        <translation>der Schlüsselspeicher %1 konnte nicht geändert werden</translation>
    </message>
    <message id="cliNoStoredKey">
        <source>no key is stored for %1; &quot;kelvarion-cli keys list&quot; lists the stored ones</source>
        <translation>für %1 ist kein Schlüssel gespeichert; &quot;kelvarion-cli keys list&quot; listet die gespeicherten</translation>
    </message>
    <message id="cliConfirmClearKeys">
        <source>this removes every stored key; confirm with --yes</source>
        <translation>das entfernt alle gespeicherten Schlüssel; mit --yes bestätigen</translation>
    </message>
    <message id="cliAddressInUse">
        <source>%1: %2 is already used by %3</source>
        <translation>%1: %2 wird bereits von %3 verwendet</translation>
    </message>
    <message id="cliPlanUnreadable">
        <source>cannot read the plan %1: %2</source>
        <translation>der Plan %1 kann nicht gelesen werden: %2</translation>
    </message>
    <message id="cliPlanEmpty">
        <source>the plan %1 is empty</source>
        <translation>der Plan %1 ist leer</translation>
    </message>
    <message id="cliPlanTooLarge">
        <source>the plan %1 is larger than %2 bytes, the most a plan may hold; split it</source>
        <translation>der Plan %1 ist größer als %2 Bytes, das Höchstmaß für einen Plan; bitte aufteilen</translation>
    </message>
    <message id="cliPlanUnknownColumn">
        <source>row %1, column &quot;%2&quot;: not a known field</source>
        <translation>Zeile %1, Spalte &quot;%2&quot;: kein bekanntes Feld</translation>
    </message>
    <message id="cliPlanColumnTwice">
        <source>row %1: column &quot;%2&quot; is named twice (columns %3 and %4)</source>
        <translation>Zeile %1: Spalte &quot;%2&quot; kommt zweimal vor (Spalten %3 und %4)</translation>
    </message>
    <message id="cliPlanNoSerialColumn">
        <source>row %1: the header has no column &quot;serial&quot;</source>
        <translation>Zeile %1: die Kopfzeile hat keine Spalte &quot;serial&quot;</translation>
    </message>
    <message id="cliPlanCellCount">
        <source>row %1: %2 cells for %3 columns</source>
        <translation>Zeile %1: %2 Zellen für %3 Spalten</translation>
    </message>
    <message id="cliPlanSerialEmpty">
        <source>row %1, column serial: empty</source>
        <translation>Zeile %1, Spalte serial: leer</translation>
    </message>
    <message id="cliPlanSerialTwice">
        <source>rows %1 and %2, column serial: %3 appears twice</source>
        <translation>Zeilen %1 und %2, Spalte serial: %3 kommt zweimal vor</translation>
    </message>
    <message id="cliPlanAddressTwice">
        <source>rows %1 and %2, column ip: both give %3</source>
        <translation>Zeilen %1 und %2, Spalte ip: beide geben %3 an</translation>
    </message>
    <message id="cliOnOrOff">
        <source>on or off</source>
        <translation>on oder off</translation>
    </message>
    <message id="cliRowNotFound">
        <source>not found</source>
        <translation>nicht gefunden</translation>
    </message>
    <message id="cliRowUnreadable">
        <source>the network configuration could not be read</source>
        <translation>die Netzwerkkonfiguration konnte nicht gelesen werden</translation>
    </message>
    <message id="cliRowNothingToChange">
        <source>nothing to change</source>
        <translation>nichts zu ändern</translation>
    </message>
    <message id="cliRowAddressInUse">
        <source>address in use</source>
        <translation>Adresse belegt</translation>
    </message>
    <message id="cliRowKeyRequired">
        <source>key required</source>
        <translation>Schlüssel erforderlich</translation>
    </message>
    <message id="cliExpectedIdValue">
        <source>--set: expected ID=VALUE</source>
        <translation>--set: ID=WERT erwartet</translation>
    </message>
    <message id="cliExpectedIdFile">
        <source>--secret-file %1: expected ID=FILE</source>
        <translation>--secret-file %1: ID=DATEI erwartet</translation>
    </message>
    <message id="cliSecretFileUnreadable">
        <source>--secret-file %1: cannot read %2: %3</source>
        <translation>--secret-file %1: %2 kann nicht gelesen werden: %3</translation>
    </message>
    <message id="cliNoSuchParameter">
        <source>--set %1: the device has no parameter %1</source>
        <translation>--set %1: das Gerät hat keinen Parameter %1</translation>
    </message>
    <message id="cliNumberRange">
        <source>--set %1: %2 (%3) takes a whole number from 0 to %4</source>
        <translation>--set %1: %2 (%3) nimmt eine ganze Zahl von 0 bis %4</translation>
    </message>
    <message id="cliTakesOnOrOff">
        <source>--set %1: %2 takes on or off</source>
        <translation>--set %1: %2 nimmt on oder off</translation>
    </message>
    <message id="cliTextTooLong">
        <source>%1: %2 takes at most %3 bytes of UTF-8 text</source>
        <translation>%1: %2 nimmt höchstens %3 Bytes UTF-8-Text</translation>
    </message>
    <message id="cliEncryptedOnCommandLine">
        <source>--set %1: %2 is an encrypted parameter, whose value never goes on the command line; give its value with --secret %1 (asked on the terminal) or --secret-file %1=FILE (the file&apos;s first line)</source>
        <translation>--set %1: %2 ist ein verschlüsselter Parameter, dessen Wert nie auf die Kommandozeile gehört; den Wert mit --secret %1 (Abfrage im Terminal) oder --secret-file %1=DATEI (erste Zeile der Datei) angeben</translation>
    </message>
    <message id="cliNotEncrypted">
        <source>%1 %2: not an encrypted text parameter</source>
        <translation>%1 %2: kein verschlüsselter Textparameter</translation>
    </message>
    <message id="cliNoTerminalForSecret">
        <source>--secret %1: no terminal to ask on; give the value with --secret-file %1=FILE</source>
        <translation>--secret %1: kein Terminal für die Abfrage; den Wert mit --secret-file %1=DATEI angeben</translation>
    </message>
    <message id="cliSecretPrompt">
        <source>%1 (%2) of %3: </source>
        <translation>%1 (%2) von %3: </translation>
    </message>
    <message id="cliSearchAddressesNotWritten">
        <source>the search addresses could not be written to settings.ini in %1</source>
        <translation>die Suchadressen konnten nicht in settings.ini in %1 geschrieben werden</translation>
    </message>
    <message id="cliNotASearchAddress">
        <source>&quot;%1&quot; is not among the search addresses</source>
        <translation>&quot;%1&quot; ist keine der Suchadressen</translation>
    </message>
    <message id="cliConfirmFactoryReset">
        <source>a factory reset erases the device&apos;s settings; confirm with --yes</source>
        <translation>das Zurücksetzen auf Werkseinstellungen löscht die Einstellungen des Geräts; mit --yes bestätigen</translation>
    </message>
    <message id="cliBatchNotFound">
        <source>not found</source>
        <translation>nicht gefunden</translation>
    </message>
    <message id="cliNoDeviceOfType">
        <source>no device of type %1 found; "kelvarion-cli scan" lists the devices that answer</source>
        <translation>kein Gerät vom Typ %1 gefunden; "kelvarion-cli scan" listet die Geräte, die antworten</translation>
    </message>
    <message id="cliSerialTwice">
        <source>%1 is named twice</source>
        <translation>%1 ist zweimal genannt</translation>
    </message>
    <message id="cliSerialEmpty">
        <source>an empty serial number in the list (two commas, or one at an end)</source>
        <translation>eine leere Seriennummer in der Liste (zwei Kommas, oder eines am Ende)</translation>
    </message>
    <message id="cliSerialOrType">
        <source>name the devices: SERIAL[,SERIAL...] or --type TYPE, not both</source>
        <translation>Geräte nennen: SERIAL[,SERIAL...] oder --type TYPE, nicht beides</translation>
    </message>
    <message id="cliConfirmFactoryResetMany">
        <source>a factory reset of %1 devices erases their settings; confirm on a terminal or with --yes</source>
        <translation>das Zurücksetzen von %1 Geräten löscht ihre Einstellungen; auf einem Terminal oder mit --yes bestätigen</translation>
    </message>
    <message id="cliAskFactoryResetMany">
        <source>Restore the factory settings of %1 devices, erasing their settings? Type yes to go on: </source>
        <translation>Werkseinstellungen von %1 Geräten wiederherstellen und ihre Einstellungen löschen? Zum Fortfahren yes eingeben: </translation>
    </message>
    <message id="cliNotConfirmed">
        <source>not confirmed; nothing was sent</source>
        <translation>nicht bestätigt; nichts wurde gesendet</translation>
    </message>
    <message id="cliStopping">
        <source>stopping: what is in flight ends first</source>
        <translation>wird angehalten: was unterwegs ist, endet zuerst</translation>
    </message>
    <message id="cliRetryCommand">
        <source>to try again: %1</source>
        <translation>erneut versuchen: %1</translation>
    </message>
    <message id="cliFirmwareFileMissing">
        <source>name the firmware file: firmware SERIAL FILE or firmware --type TYPE FILE</source>
        <translation>nenne die Firmware-Datei: firmware SERIAL FILE oder firmware --type TYPE FILE</translation>
    </message>
    <message id="cliInBootloader">
        <source>%1 waits in its bootloader, where its configuration cannot be read; a firmware upload brings it back: kelvarion-cli firmware %2 FILE</source>
        <translation>%1 wartet in seinem Bootloader, wo seine Konfiguration nicht gelesen werden kann; ein Firmware-Upload holt es zurück: kelvarion-cli firmware %2 FILE</translation>
    </message>
    <message id="cliBootloaderNotice">
        <source>%1 now waits in its bootloader; running the same command again retries the upload.</source>
        <translation>%1 wartet jetzt in seinem Bootloader; derselbe Befehl versucht das Hochladen erneut.</translation>
    </message>
    <message id="cliNoJsonOutput">
        <source>--json: this command has no JSON output, or another form was chosen (--csv)</source>
        <translation>--json: dieser Befehl hat keine JSON-Ausgabe, oder eine andere Form wurde gewählt (--csv)</translation>
    </message>
    <message id="cliMetricsNotWritten">
        <source>the metrics could not be written to %1: %2</source>
        <translation>die Messwerte konnten nicht nach %1 geschrieben werden: %2</translation>
    </message>
    <message id="folderMissing">
        <source>the folder %1 does not exist</source>
        <translation>der Ordner %1 existiert nicht</translation>
    </message>
    <message id="notAFolder">
        <source>%1 is not a folder</source>
        <translation>%1 ist kein Ordner</translation>
    </message>
    <message id="isAFolder">
        <source>a folder of that name is already there</source>
        <translation>dort gibt es schon einen Ordner mit diesem Namen</translation>
    </message>
    <message id="writeNotPermitted">
        <source>no permission to write to %1</source>
        <translation>keine Schreibberechtigung für %1</translation>
    </message>
    <message id="diskFull">
        <source>the disk is full</source>
        <translation>der Datenträger ist voll</translation>
    </message>
    <message id="dnsNameCharacter">
        <source>Not allowed here: %1. Use only letters a–z, digits, - and _</source>
        <translation>Hier nicht erlaubt: %1. Nur Buchstaben a–z, Ziffern, - und _ verwenden</translation>
    </message>
    <message id="spaceCharacter">
        <source>a space</source>
        <translation>ein Leerzeichen</translation>
    </message>
    <message id="quoted">
        <source>“%1”</source>
        <translation>„%1“</translation>
    </message>
    <message id="tooLongCharacters">
        <source>Too long: %1 of %2 characters</source>
        <translation>Zu lang: %1 von %2 Zeichen</translation>
    </message>
    <message id="numberRange">
        <source>A whole number from %1 to %2</source>
        <translation>Eine ganze Zahl von %1 bis %2</translation>
    </message>
    <message id="tooLongBytes">
        <source>Too long: %1 of %2 bytes</source>
        <translation>Zu lang: %1 von %2 Bytes</translation>
    </message>
    <message id="byteCount">
        <source>%1/%2 bytes</source>
        <translation>%1/%2 Bytes</translation>
    </message>
    <message id="discardChanges">
        <source>Discard your changes?</source>
        <translation>Ihre Änderungen verwerfen?</translation>
    </message>
    <message id="discardButton">
        <source>DISCARD</source>
        <translation>VERWERFEN</translation>
    </message>
    <message id="noDevicesFound">
        <source>No devices found</source>
        <translation>Keine Geräte gefunden</translation>
    </message>
    <message id="noDevicesHint">
        <source>Check that the devices are switched on and connected to this computer’s network, then refresh the list (F5). Devices behind a router are found through %1 in the menu.</source>
        <translation>Prüfen Sie, ob die Geräte eingeschaltet und mit dem Netzwerk dieses Computers verbunden sind, und aktualisieren Sie dann die Liste (F5). Geräte hinter einem Router finden Sie über %1 im Menü.</translation>
    </message>
    <message id="noDeviceMatches">
        <source>No device matches %1</source>
        <translation>Kein Gerät passt zu %1</translation>
    </message>
    <message id="noDeviceMatchesHint">
        <source>The filter looks at serial numbers, types, versions and addresses. Clear it to see every device.</source>
        <translation>Der Filter sucht in Seriennummern, Typen, Versionen und Adressen. Leeren Sie ihn, um alle Geräte zu sehen.</translation>
    </message>
    <message id="saveAnywayButton">
        <source>SAVE ANYWAY</source>
        <translation>TROTZDEM SPEICHERN</translation>
    </message>
    <message id="deviceAtAddress">
        <source>%1 at %2</source>
        <translation>%1 unter %2</translation>
    </message>
    <message id="moreProblems">
        <source>and %1 more</source>
        <translation>und %1 weitere</translation>
    </message>
    <message id="readNeedsKey">
        <source>The device protects its settings; without its security key they cannot be read</source>
        <translation>Das Gerät schützt seine Einstellungen; ohne seinen Sicherheitsschlüssel können sie nicht gelesen werden</translation>
    </message>
    <message id="keyIgnored">
        <source>The device ignored the security key, which is wrong and no longer used</source>
        <translation>Das Gerät hat den Sicherheitsschlüssel nicht angenommen; er ist falsch und wird nicht mehr verwendet</translation>
    </message>
    <message id="scanCutShort">
        <source>The scan was cut short at its time limit: the list shows the devices found until then</source>
        <translation>Die Suche wurde an ihrer Zeitgrenze abgebrochen: Die Liste zeigt die bis dahin gefundenen Geräte</translation>
    </message>
    <message id="cliBackupUsage">
        <source>backup: give SERIAL (and -o FILE, or the document on standard output), or --all with -d DIR</source>
        <translation>backup: SERIAL angeben (und -o DATEI, sonst das Dokument auf der Standardausgabe) oder --all mit -d ORDNER</translation>
    </message>
    <message id="cliBackupWritten">
        <source>%1: configuration saved to %2</source>
        <translation>%1: Konfiguration in %2 gesichert</translation>
    </message>
    <message id="cliBackupNotWritten">
        <source>%1 could not be written; nothing was changed there: %2</source>
        <translation>%1 konnte nicht geschrieben werden; dort wurde nichts verändert: %2</translation>
    </message>
    <message id="cliBackupFailed">
        <source>%1: no backup written</source>
        <translation>%1: keine Sicherung geschrieben</translation>
    </message>
    <message id="cliWatchCutShort">
        <source>A scan was cut short at its time limit: it is not compared, and no device is called gone for it</source>
        <translation>Ein Suchlauf wurde an seinem Zeitlimit abgebrochen: Er wird nicht verglichen, und kein Gerät gilt seinetwegen als verschwunden</translation>
    </message>
    <message id="cliBackupSummary">
        <source>%1 backed up, %2 failed</source>
        <translation>%1 gesichert, %2 fehlgeschlagen</translation>
    </message>
    <message id="cliBackupRefused">
        <source>%1; nothing was sent</source>
        <translation>%1; nichts wurde gesendet</translation>
    </message>
    <message id="cliRestoreOtherType">
        <source>%1: the backup is of a device of type %2; --force restores it anyway</source>
        <translation>%1: die Sicherung stammt von einem Gerät vom Typ %2; --force stellt sie trotzdem wieder her</translation>
    </message>
    <message id="cliRestorePlanned">
        <source>%1: current -&gt; planned</source>
        <translation>%1: aktuell -&gt; geplant</translation>
    </message>
    <message id="cliRestoreSecretGiven">
        <source>encrypted; the value given is written</source>
        <translation>verschlüsselt; der angegebene Wert wird geschrieben</translation>
    </message>
    <message id="cliRestoreSkippedMissing">
        <source>%1: the device has no such parameter; skipped</source>
        <translation>%1: das Gerät hat diesen Parameter nicht; übersprungen</translation>
    </message>
    <message id="cliRestoreSkippedType">
        <source>%1: %2 in the backup, %3 on the device; skipped</source>
        <translation>%1: %2 in der Sicherung, %3 auf dem Gerät; übersprungen</translation>
    </message>
    <message id="cliRestoreSkippedLength">
        <source>%1: longer than the device&apos;s limit of %2 bytes; skipped</source>
        <translation>%1: länger als die Grenze des Geräts von %2 Bytes; übersprungen</translation>
    </message>
    <message id="cliRestoreSkippedSecret">
        <source>%1: encrypted, and no value given (--secret %2 or --secret-file %2=FILE); skipped</source>
        <translation>%1: verschlüsselt, und kein Wert angegeben (--secret %2 oder --secret-file %2=DATEI); übersprungen</translation>
    </message>
    <message id="cliRestoreUnchanged">
        <source>%1: unchanged; the device already holds the backup&apos;s configuration</source>
        <translation>%1: unverändert; das Gerät hat bereits die Konfiguration der Sicherung</translation>
    </message>
    <message id="cliRestoreDryRun">
        <source>dry run: nothing was sent</source>
        <translation>Probelauf: nichts wurde gesendet</translation>
    </message>
    <message id="cliRestoreDone">
        <source>%1: configuration restored</source>
        <translation>%1: Konfiguration wiederhergestellt</translation>
    </message>
    <message id="cliRestorePartly">
        <source>%1: the parameters were restored, the network settings were not</source>
        <translation>%1: die Parameter wurden wiederhergestellt, die Netzwerkeinstellungen nicht</translation>
    </message>
    <message id="cliRestoreFailed">
        <source>%1: the restore failed; nothing was written</source>
        <translation>%1: die Wiederherstellung ist fehlgeschlagen; nichts wurde geschrieben</translation>
    </message>
    <message id="cliHistoryTime">
        <source>TIME</source>
        <translation>ZEIT</translation>
    </message>
    <message id="cliHistoryUser">
        <source>USER</source>
        <translation>BENUTZER</translation>
    </message>
    <message id="cliHistoryProgram">
        <source>PROGRAM</source>
        <translation>PROGRAMM</translation>
    </message>
    <message id="cliHistoryDevice">
        <source>DEVICE</source>
        <translation>GERÄT</translation>
    </message>
    <message id="cliHistoryOperation">
        <source>OPERATION</source>
        <translation>VORGANG</translation>
    </message>
    <message id="cliHistoryOutcome">
        <source>OUTCOME</source>
        <translation>ERGEBNIS</translation>
    </message>
    <message id="cliHistoryChanges">
        <source>CHANGES</source>
        <translation>ÄNDERUNGEN</translation>
    </message>
    <message id="cliHistoryEmpty">
        <source>no changes logged in %1</source>
        <translation>keine Änderungen in %1 protokolliert</translation>
    </message>
    <message id="cliHistorySinceRefused">
        <source>--since %1: expected a date and time such as 2026-12-18T07:30, a date, or a span back from now such as 90m, 12h or 7d</source>
        <translation>--since %1: erwartet ein Datum mit Uhrzeit wie 2026-12-18T07:30, ein Datum oder eine Spanne zurück ab jetzt wie 90m, 12h oder 7d</translation>
    </message>
    <message id="saveConfiguration">
        <source>Save configuration…</source>
        <translation>Konfiguration sichern…</translation>
    </message>
    <message id="restoreConfiguration">
        <source>Restore configuration…</source>
        <translation>Konfiguration wiederherstellen…</translation>
    </message>
    <message id="backupFileFilter">
        <source>Configuration backup (*.json)</source>
        <translation>Konfigurationssicherung (*.json)</translation>
    </message>
    <message id="configurationSaved">
        <source>Configuration of %1 saved to %2</source>
        <translation>Konfiguration von %1 in %2 gesichert</translation>
    </message>
    <message id="configurationNotSaved">
        <source>Configuration of %1 not saved to %2: %3</source>
        <translation>Konfiguration von %1 nicht in %2 gesichert: %3</translation>
    </message>
    <message id="backupFileRefused">
        <source>Nothing was restored. %1</source>
        <translation>Nichts wurde wiederhergestellt. %1</translation>
    </message>
    <message id="restoreQuestion">
        <source>Write these changes to %1?</source>
        <translation>Diese Änderungen auf %1 schreiben?</translation>
    </message>
    <message id="restoreOtherType">
        <source>The backup was taken from a device of type %1.</source>
        <translation>Die Sicherung stammt von einem Gerät vom Typ %1.</translation>
    </message>
    <message id="restoreSkipped">
        <source>%1: does not fit this device; left as it is</source>
        <translation>%1: passt nicht zu diesem Gerät; bleibt unverändert</translation>
    </message>
    <message id="restoreSecretSkipped">
        <source>%1: encrypted, not kept in a backup; left as it is</source>
        <translation>%1: verschlüsselt, nicht in einer Sicherung enthalten; bleibt unverändert</translation>
    </message>
    <message id="restoreButton">
        <source>RESTORE</source>
        <translation>WIEDERHERSTELLEN</translation>
    </message>
    <message id="restoreUnchanged">
        <source>%1 already has the configuration of the backup</source>
        <translation>%1 hat bereits die Konfiguration der Sicherung</translation>
    </message>
    <message id="restoreSucceeded">
        <source>Configuration of %1 was successfully restored.</source>
        <translation>Konfiguration von %1 wurde erfolgreich wiederhergestellt.</translation>
    </message>
    <message id="restorePartly">
        <source>%1: the parameters were restored, the network settings were not.</source>
        <translation>%1: die Parameter wurden wiederhergestellt, die Netzwerkeinstellungen nicht.</translation>
    </message>
    <message id="restoreFailed">
        <source>Configuration of %1 could not be restored.</source>
        <translation>Konfiguration von %1 konnte nicht wiederhergestellt werden.</translation>
    </message>
    <message id="lastChanges">
        <source>Last changes</source>
        <translation>Letzte Änderungen</translation>
    </message>
</context>
</TS>
