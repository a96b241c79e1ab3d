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
</context>
</TS>
