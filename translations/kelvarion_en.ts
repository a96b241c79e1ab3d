<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>MessageCatalogue</name>
    <message id="_locale">
        <source>en</source>
        <translation>en</translation>
    </message>
    <message id="about">
        <source>Info</source>
        <translation>Info</translation>
    </message>
    <message id="aesKey">
        <source>Security key</source>
        <translation>Security key</translation>
    </message>
    <message id="aesKeyCheckInvalidKey">
        <source>The security key is invalid.</source>
        <translation>The security key is invalid.</translation>
    </message>
    <message id="aesKeyCheckTitle">
        <source>Enter security key</source>
        <translation>Enter security key</translation>
    </message>
    <message id="aesKeyEnterNew">
        <source>New security key</source>
        <translation>New security key</translation>
    </message>
    <message id="aesKeyReEnterNew">
        <source>Re-type new security key</source>
        <translation>Re-type new security key</translation>
    </message>
    <message id="appName">
        <source>Kelvarion</source>
        <translation>Kelvarion</translation>
    </message>
    <message id="cancelButton">
        <source>CANCEL</source>
        <translation>CANCEL</translation>
    </message>
    <message id="changeAesKey">
        <source>Change security key</source>
        <translation>Change security key</translation>
    </message>
    <message id="changeDeviceSpecificConfig">
        <source>Change device specific settings</source>
        <translation>Change device specific settings</translation>
    </message>
    <message id="changeNetworkSettings">
        <source>Change network settings</source>
        <translation>Change network settings</translation>
    </message>
    <message id="closeButton">
        <source>CLOSE</source>
        <translation>CLOSE</translation>
    </message>
    <message id="columnTitleDeviceType">
        <source>Device type</source>
        <translation>Device type</translation>
    </message>
    <message id="columnTitleSerialNumber">
        <source>Serial number</source>
        <translation>Serial number</translation>
    </message>
    <message id="columnTitleVersion">
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message id="confirmRebootDevice">
        <source>Restart device?</source>
        <translation>Restart device?</translation>
    </message>
    <message id="confirmRestoreFactorySettings">
        <source>Restore to factory settings?</source>
        <translation>Restore to factory settings?</translation>
    </message>
    <message id="deviceAlternativeDNSServer">
        <source>Alternative DNS Server</source>
        <translation>Alternative DNS Server</translation>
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
        <translation>DNS Name</translation>
    </message>
    <message id="deviceDefaultGateway">
        <source>Default Gateway</source>
        <translation>Default Gateway</translation>
    </message>
    <message id="deviceDeviceType">
        <source>Device Type</source>
        <translation>Device Type</translation>
    </message>
    <message id="deviceEncryptionEnabled">
        <source>Network encryption</source>
        <translation>Network encryption</translation>
    </message>
    <message id="deviceFirmwareVersion">
        <source>Firmware Version</source>
        <translation>Firmware Version</translation>
    </message>
    <message id="deviceInfoTitle">
        <source>Device Info</source>
        <translation>Device Info</translation>
    </message>
    <message id="deviceIpAddress">
        <source>IP Address</source>
        <translation>IP Address</translation>
    </message>
    <message id="deviceNetworkSettings">
        <source>Network settings</source>
        <translation>Network settings</translation>
    </message>
    <message id="devicePreferredDNSServer">
        <source>Preferred DNS Server</source>
        <translation>Preferred DNS Server</translation>
    </message>
    <message id="deviceSerialNumber">
        <source>Serial Number</source>
        <translation>Serial Number</translation>
    </message>
    <message id="deviceSettings">
        <source>Device settings</source>
        <translation>Device settings</translation>
    </message>
    <message id="deviceSpecificConfig">
        <source>Device specific settings</source>
        <translation>Device specific settings</translation>
    </message>
    <message id="deviceSubnetMask">
        <source>Subnet Mask</source>
        <translation>Subnet Mask</translation>
    </message>
    <message id="dismissButton">
        <source>DISMISS</source>
        <translation>DISMISS</translation>
    </message>
    <message id="dnsNameValidationErrorText">
        <source>Please enter valid DNS name</source>
        <translation>Please enter valid DNS name</translation>
    </message>
    <message id="encParameterInfo">
        <source>Encrypted parameter %1. Current value may not be visible</source>
        <translation>Encrypted parameter %1. Current value may not be visible</translation>
    </message>
    <message id="encParameterTooltip">
        <source>Changes only possible with network encryption enabled</source>
        <translation>Changes only possible with network encryption enabled</translation>
    </message>
    <message id="firmwareDone">
        <source>Firmware successfully uploaded</source>
        <translation>Firmware successfully uploaded</translation>
    </message>
    <message id="firmwareError">
        <source>Error uploading firmware</source>
        <translation>Error uploading firmware</translation>
    </message>
    <message id="firmwareUpload">
        <source>Upload firmware</source>
        <translation>Upload firmware</translation>
    </message>
    <message id="hideKey">
        <source>Hide key</source>
        <translation>Hide key</translation>
    </message>
    <message id="ipValidationErrorText">
        <source>Please enter valid IPv4 address</source>
        <translation>Please enter valid IPv4 address</translation>
    </message>
    <message id="networkName">
        <source>Network interface</source>
        <translation>Network interface</translation>
    </message>
    <message id="noSettingsAvailable">
        <source>No settings available for this device</source>
        <translation>No settings available for this device</translation>
    </message>
    <message id="okButton">
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message id="pleaseWait">
        <source>Please wait...</source>
        <translation>Please wait...</translation>
    </message>
    <message id="readFailed">
        <source>could not be read</source>
        <translation>could not be read</translation>
    </message>
    <message id="rebootDevice">
        <source>Restart device</source>
        <translation>Restart device</translation>
    </message>
    <message id="rebootFailed">
        <source>could not be restarted</source>
        <translation>could not be restarted</translation>
    </message>
    <message id="rebootedSuccessfully">
        <source>was restarted successfully</source>
        <translation>was restarted successfully</translation>
    </message>
    <message id="refreshButtonTooltip">
        <source>Refresh device list</source>
        <translation>Refresh device list</translation>
    </message>
    <message id="refreshDevices">
        <source>Please reload the device list in a few seconds</source>
        <translation>Please reload the device list in a few seconds</translation>
    </message>
    <message id="resetFailed">
        <source>could not be reset</source>
        <translation>could not be reset</translation>
    </message>
    <message id="resetKeys">
        <source>Reset stored keys</source>
        <translation>Reset stored keys</translation>
    </message>
    <message id="resetSuccessfully">
        <source>was reset successfully</source>
        <translation>was reset successfully</translation>
    </message>
    <message id="restoreFactorySettings">
        <source>Restore to factory settings</source>
        <translation>Restore to factory settings</translation>
    </message>
    <message id="saveButton">
        <source>SAVE</source>
        <translation>SAVE</translation>
    </message>
    <message id="saveKey">
        <source>Save key permanently</source>
        <translation>Save key permanently</translation>
    </message>
    <message id="saveTooltip">
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message id="sendEmpty">
        <source>Send empty value</source>
        <translation>Send empty value</translation>
    </message>
    <message id="sendEmptyTooltip">
        <source>Empty values are normally not sent with encrypted parameters to prevent accidental overwriting</source>
        <translation>Empty values are normally not sent with encrypted parameters to prevent accidental overwriting</translation>
    </message>
    <message id="showKey">
        <source>Show key</source>
        <translation>Show key</translation>
    </message>
    <message id="updateFailed">
        <source>could not be updated</source>
        <translation>could not be updated</translation>
    </message>
    <message id="valueRequired">
        <source>Please enter a value</source>
        <translation>Please enter a value</translation>
    </message>
    <message id="valuesDoNotMatch">
        <source>Values do not match</source>
        <translation>Values do not match</translation>
    </message>
    <message id="wasSuccessfullyUpdated">
        <source>was successfully updated</source>
        <translation>was successfully updated</translation>
    </message>
    <message id="wereSuccessfullyUpdated">
        <source>were successfully updated</source>
        <translation>were successfully updated</translation>
    </message>
    <message id="searchAddresses">
        <source>Search addresses…</source>
        <translation>Search addresses…</translation>
    </message>
    <message id="searchAddressesHint">
        <source>One address, range or block per line, for example 198.19.5.7, 198.19.5.1-198.19.5.254 or 198.19.5.0/24. Every scan also asks these addresses directly, for devices behind a router.</source>
        <translation>One address, range or block per line, for example 198.19.5.7, 198.19.5.1-198.19.5.254 or 198.19.5.0/24. Every scan also asks these addresses directly, for devices behind a router.</translation>
    </message>
    <message id="searchEntryMalformed">
        <source>Not an address, a range or a block</source>
        <translation>Not an address, a range or a block</translation>
    </message>
    <message id="searchEntryNotUnicast">
        <source>Not a device address</source>
        <translation>Not a device address</translation>
    </message>
    <message id="searchEntryReversed">
        <source>The range ends before it starts</source>
        <translation>The range ends before it starts</translation>
    </message>
    <message id="searchEntryTooLarge">
        <source>Larger than a /16 (65,536 addresses)</source>
        <translation>Larger than a /16 (65,536 addresses)</translation>
    </message>
    <message id="scanEvery30Seconds">
        <source>Scan every 30 seconds</source>
        <translation>Scan every 30 seconds</translation>
    </message>
    <message id="exportDeviceList">
        <source>Export device list…</source>
        <translation>Export device list…</translation>
    </message>
    <message id="csvFiles">
        <source>CSV files (*.csv)</source>
        <translation>CSV files (*.csv)</translation>
    </message>
    <message id="jsonFiles">
        <source>JSON files (*.json)</source>
        <translation>JSON files (*.json)</translation>
    </message>
    <message id="exportFailed">
        <source>The device list could not be written to %1</source>
        <translation>The device list could not be written to %1</translation>
    </message>
    <message id="sortBy">
        <source>Sort by</source>
        <translation>Sort by</translation>
    </message>
    <message id="orderFound">
        <source>Order found</source>
        <translation>Order found</translation>
    </message>
    <message id="exportDone">
        <source>Device list saved as %1</source>
        <translation>Device list saved as %1</translation>
    </message>
    <message id="ipConflictWith">
        <source>IP address also used by %1</source>
        <translation>IP address also used by %1</translation>
    </message>
    <message id="confirmAddressInUse">
        <source>%1 is already used by %2. Save anyway?</source>
        <translation>%1 is already used by %2. Save anyway?</translation>
    </message>
    <message id="lastSeen">
        <source>Last seen %1</source>
        <translation>Last seen %1</translation>
    </message>
    <message id="folderMissing">
        <source>the folder %1 does not exist</source>
        <translation>the folder %1 does not exist</translation>
    </message>
    <message id="notAFolder">
        <source>%1 is not a folder</source>
        <translation>%1 is not a folder</translation>
    </message>
    <message id="isAFolder">
        <source>a folder of that name is already there</source>
        <translation>a folder of that name is already there</translation>
    </message>
    <message id="writeNotPermitted">
        <source>no permission to write to %1</source>
        <translation>no permission to write to %1</translation>
    </message>
    <message id="diskFull">
        <source>the disk is full</source>
        <translation>the disk is full</translation>
    </message>
    <message id="dnsNameCharacter">
        <source>Not allowed here: %1. Use only letters a–z, digits, - and _</source>
        <translation>Not allowed here: %1. Use only letters a–z, digits, - and _</translation>
    </message>
    <message id="spaceCharacter">
        <source>a space</source>
        <translation>a space</translation>
    </message>
    <message id="quoted">
        <source>“%1”</source>
        <translation>“%1”</translation>
    </message>
    <message id="tooLongCharacters">
        <source>Too long: %1 of %2 characters</source>
        <translation>Too long: %1 of %2 characters</translation>
    </message>
    <message id="numberRange">
        <source>A whole number from %1 to %2</source>
        <translation>A whole number from %1 to %2</translation>
    </message>
    <message id="tooLongBytes">
        <source>Too long: %1 of %2 bytes</source>
        <translation>Too long: %1 of %2 bytes</translation>
    </message>
    <message id="byteCount">
        <source>%1/%2 bytes</source>
        <translation>%1/%2 bytes</translation>
    </message>
    <message id="discardChanges">
        <source>Discard your changes?</source>
        <translation>Discard your changes?</translation>
    </message>
    <message id="discardButton">
        <source>DISCARD</source>
        <translation>DISCARD</translation>
    </message>
    <message id="noDevicesFound">
        <source>No devices found</source>
        <translation>No devices found</translation>
    </message>
    <message id="noDevicesHint">
        <source>Check that the devices are switched on and connected to this computer’s network, then refresh the list (F5). Devices behind a router are found through %1 in the menu.</source>
        <translation>Check that the devices are switched on and connected to this computer’s network, then refresh the list (F5). Devices behind a router are found through %1 in the menu.</translation>
    </message>
    <message id="noDeviceMatches">
        <source>No device matches %1</source>
        <translation>No device matches %1</translation>
    </message>
    <message id="noDeviceMatchesHint">
        <source>The filter looks at serial numbers, types, versions and addresses. Clear it to see every device.</source>
        <translation>The filter looks at serial numbers, types, versions and addresses. Clear it to see every device.</translation>
    </message>
    <message id="saveAnywayButton">
        <source>SAVE ANYWAY</source>
        <translation>SAVE ANYWAY</translation>
    </message>
    <message id="deviceAtAddress">
        <source>%1 at %2</source>
        <translation>%1 at %2</translation>
    </message>
    <message id="moreProblems">
        <source>and %1 more</source>
        <translation>and %1 more</translation>
    </message>
</context>
</TS>
