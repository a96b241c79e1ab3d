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
    <message id="firmwareNotAsked">
        <source>the device could not be asked into its bootloader</source>
        <translation>the device could not be asked into its bootloader</translation>
    </message>
    <message id="firmwareNoBootloader">
        <source>the device did not answer from its bootloader after the wait</source>
        <translation>the device did not answer from its bootloader after the wait</translation>
    </message>
    <message id="firmwareUpdateRefused">
        <source>the bootloader did not take the update</source>
        <translation>the bootloader did not take the update</translation>
    </message>
    <message id="firmwareBlockUnanswered">
        <source>block %1 of %2 got no answer, or an answer for another block</source>
        <translation>block %1 of %2 got no answer, or an answer for another block</translation>
    </message>
    <message id="firmwareLastBlock">
        <source>the last block got no answer, or the device did not restart after it</source>
        <translation>the last block got no answer, or the device did not restart after it</translation>
    </message>
    <message id="firmwareStoppedBeforeSending">
        <source>stopped before anything was sent</source>
        <translation>stopped before anything was sent</translation>
    </message>
    <message id="firmwareStoppedBeforeBlocks">
        <source>stopped before the first block</source>
        <translation>stopped before the first block</translation>
    </message>
    <message id="firmwareStoppedBeforeBlock">
        <source>stopped before block %1 of %2</source>
        <translation>stopped before block %1 of %2</translation>
    </message>
    <message id="firmwareStageEntering">
        <source>Asking the device into its bootloader</source>
        <translation>Asking the device into its bootloader</translation>
    </message>
    <message id="firmwareStageWaiting">
        <source>Waiting for the bootloader</source>
        <translation>Waiting for the bootloader</translation>
    </message>
    <message id="firmwareStageFinding">
        <source>Looking for the bootloader</source>
        <translation>Looking for the bootloader</translation>
    </message>
    <message id="firmwareStageAnnouncing">
        <source>Announcing the update</source>
        <translation>Announcing the update</translation>
    </message>
    <message id="firmwareStageWriting">
        <source>Writing block %1 of %2</source>
        <translation>Writing block %1 of %2</translation>
    </message>
    <message id="firmwareStageRestarting">
        <source>Waiting for the device to restart</source>
        <translation>Waiting for the device to restart</translation>
    </message>
    <message id="firmwareNowVersion">
        <source>It now runs version %1.</source>
        <translation>It now runs version %1.</translation>
    </message>
    <message id="firmwareNotBack">
        <source>The device has not answered since its restart; F5 scans again.</source>
        <translation>The device has not answered since its restart; F5 scans again.</translation>
    </message>
    <message id="firmwareInBootloader">
        <source>It now waits in its bootloader; uploading again brings it back.</source>
        <translation>It now waits in its bootloader; uploading again brings it back.</translation>
    </message>
    <message id="hideButton">
        <source>HIDE</source>
        <translation>HIDE</translation>
    </message>
    <message id="batchConfigurationUnreadable">
        <source>the network configuration could not be read</source>
        <translation>the network configuration could not be read</translation>
    </message>
    <message id="batchKeyRefused">
        <source>no usable security key</source>
        <translation>no usable security key</translation>
    </message>
    <message id="batchAlreadyAtVersion">
        <source>already at version %1</source>
        <translation>already at version %1</translation>
    </message>
    <message id="batchRestartRefused">
        <source>the device did not confirm the restart</source>
        <translation>the device did not confirm the restart</translation>
    </message>
    <message id="batchResetRefused">
        <source>the device did not confirm the factory reset</source>
        <translation>the device did not confirm the factory reset</translation>
    </message>
    <message id="batchNotStarted">
        <source>not started: the run was stopped</source>
        <translation>not started: the run was stopped</translation>
    </message>
    <message id="batchWaitsInBootloader">
        <source>waits in its bootloader</source>
        <translation>waits in its bootloader</translation>
    </message>
    <message id="batchWaiting">
        <source>Waiting</source>
        <translation>Waiting</translation>
    </message>
    <message id="batchUpdated">
        <source>Updated</source>
        <translation>Updated</translation>
    </message>
    <message id="batchUpdatedTo">
        <source>Updated to version %1</source>
        <translation>Updated to version %1</translation>
    </message>
    <message id="batchRestarted">
        <source>Restarted</source>
        <translation>Restarted</translation>
    </message>
    <message id="batchReset">
        <source>Reset to factory settings</source>
        <translation>Reset to factory settings</translation>
    </message>
    <message id="batchRestarting">
        <source>Restarting</source>
        <translation>Restarting</translation>
    </message>
    <message id="batchFailed">
        <source>Failed: %1</source>
        <translation>Failed: %1</translation>
    </message>
    <message id="batchSkipped">
        <source>Skipped: %1</source>
        <translation>Skipped: %1</translation>
    </message>
    <message id="batchStopped">
        <source>Not started</source>
        <translation>Not started</translation>
    </message>
    <message id="batchFirmwareTitle">
        <source>Updating the firmware of %1 devices</source>
        <translation>Updating the firmware of %1 devices</translation>
    </message>
    <message id="batchRestartTitle">
        <source>Restarting %1 devices</source>
        <translation>Restarting %1 devices</translation>
    </message>
    <message id="batchSummary">
        <source>%1 done, %2 failed, %3 skipped or not started</source>
        <translation>%1 done, %2 failed, %3 skipped or not started</translation>
    </message>
    <message id="batchStopping">
        <source>Stopping after the requests in flight…</source>
        <translation>Stopping after the requests in flight…</translation>
    </message>
    <message id="stopButton">
        <source>STOP</source>
        <translation>STOP</translation>
    </message>
    <message id="selectedDevices">
        <source>%1 devices selected</source>
        <translation>%1 devices selected</translation>
    </message>
    <message id="updateFirmwareAction">
        <source>Update firmware…</source>
        <translation>Update firmware…</translation>
    </message>
    <message id="restartAction">
        <source>Restart</source>
        <translation>Restart</translation>
    </message>
    <message id="confirmBatchRestart">
        <source>Restart these %1 devices?</source>
        <translation>Restart these %1 devices?</translation>
    </message>
    <message id="restartButton">
        <source>RESTART</source>
        <translation>RESTART</translation>
    </message>
    <message id="closeDuringWork">
        <source>Devices are still being updated or restarted. Closing now stops after the requests in flight and may leave devices in their bootloader.</source>
        <translation>Devices are still being updated or restarted. Closing now stops after the requests in flight and may leave devices in their bootloader.</translation>
    </message>
    <message id="closeAnywayButton">
        <source>CLOSE ANYWAY</source>
        <translation>CLOSE ANYWAY</translation>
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
    <message id="newKeyNotStored">
        <source>The key store could not take the new key; the device's key is no longer stored</source>
        <translation>The key store could not take the new key; the device's key is no longer stored</translation>
    </message>
    <message id="searchAddressesTooMany">
        <source>%1 addresses in all, more than a scan may ask (65,536)</source>
        <translation>%1 addresses in all, more than a scan may ask (65,536)</translation>
    </message>
    <message id="searchAddressesUnused">
        <source>The search addresses in settings.ini name %1 addresses, more than a scan may ask (65,536): none of them is searched until the list is shorter</source>
        <translation>The search addresses in settings.ini name %1 addresses, more than a scan may ask (65,536): none of them is searched until the list is shorter</translation>
    </message>
    <message id="subnetMaskNotContiguous">
        <source>A subnet mask is a run of ones followed by zeros, such as 255.255.255.0</source>
        <translation>A subnet mask is a run of ones followed by zeros, such as 255.255.255.0</translation>
    </message>
    <message id="ipAddressMulticast">
        <source>A multicast address cannot be a device&apos;s address</source>
        <translation>A multicast address cannot be a device&apos;s address</translation>
    </message>
    <message id="ipAddressLoopback">
        <source>A loopback address (127.x.x.x) never leaves the device</source>
        <translation>A loopback address (127.x.x.x) never leaves the device</translation>
    </message>
    <message id="ipAddressReserved">
        <source>This address is reserved and cannot be a device&apos;s address</source>
        <translation>This address is reserved and cannot be a device&apos;s address</translation>
    </message>
    <message id="ipAddressMissing">
        <source>Without DHCP or Auto IP the device needs an address other than 0.0.0.0</source>
        <translation>Without DHCP or Auto IP the device needs an address other than 0.0.0.0</translation>
    </message>
    <message id="ipAddressIsSubnetBroadcast">
        <source>This is the broadcast address of the subnet %1</source>
        <translation>This is the broadcast address of the subnet %1</translation>
    </message>
    <message id="ipAddressIsSubnetAddress">
        <source>This is the address of the subnet %1 itself</source>
        <translation>This is the address of the subnet %1 itself</translation>
    </message>
    <message id="gatewayOutsideSubnet">
        <source>The gateway lies outside the device&apos;s subnet %1</source>
        <translation>The gateway lies outside the device&apos;s subnet %1</translation>
    </message>
    <message id="dnsNameHyphen">
        <source>A DNS name cannot start or end with a hyphen</source>
        <translation>A DNS name cannot start or end with a hyphen</translation>
    </message>
    <message id="saveAnyway">
        <source>Save anyway?</source>
        <translation>Save anyway?</translation>
    </message>
    <message id="cliForceSavesAnyway">
        <source>%1; --force saves it anyway</source>
        <translation>%1; --force saves it anyway</translation>
    </message>
    <message id="cliSavedAnyway">
        <source>%1; saved anyway (--force)</source>
        <translation>%1; saved anyway (--force)</translation>
    </message>
    <message id="cliNothingToChange">
        <source>nothing to change: give at least one of --ip, --mask, --gateway, --dns1, --dns2, --dhcp, --autoip, --encryption, --dns-name</source>
        <translation>nothing to change: give at least one of --ip, --mask, --gateway, --dns1, --dns2, --dhcp, --autoip, --encryption, --dns-name</translation>
    </message>
    <message id="cliAlreadyAsGiven">
        <source>%1: the network settings are already as given; nothing was sent</source>
        <translation>%1: the network settings are already as given; nothing was sent</translation>
    </message>
    <message id="cliDeviceNotFound">
        <source>device %1 not found; &quot;kelvarion-cli scan&quot; lists the devices that answer, and --address ENTRY searches a subnet that no broadcast reaches</source>
        <translation>device %1 not found; &quot;kelvarion-cli scan&quot; lists the devices that answer, and --address ENTRY searches a subnet that no broadcast reaches</translation>
    </message>
    <message id="cliConfigurationUnreadable">
        <source>%1: the network configuration could not be read</source>
        <translation>%1: the network configuration could not be read</translation>
    </message>
    <message id="cliKeyIgnored">
        <source>%1 ignored the security key it was given, while it still answers requests without one: the key is wrong, and is no longer used or stored</source>
        <translation>%1 ignored the security key it was given, while it still answers requests without one: the key is wrong, and is no longer used or stored</translation>
    </message>
    <message id="cliKeyRequired">
        <source>%1 needs its security key: give it with --key-file FILE or --hex-key-file FILE, the environment variable KELVARION_KEY or KELVARION_HEX_KEY, or type it at the prompt (without --no-prompt)</source>
        <translation>%1 needs its security key: give it with --key-file FILE or --hex-key-file FILE, the environment variable KELVARION_KEY or KELVARION_HEX_KEY, or type it at the prompt (without --no-prompt)</translation>
    </message>
    <message id="cliKeyPrompt">
        <source>Security key for %1: </source>
        <translation>Security key for %1: </translation>
    </message>
    <message id="cliKeyFileUnreadable">
        <source>the key file %1 cannot be read: %2</source>
        <translation>the key file %1 cannot be read: %2</translation>
    </message>
    <message id="cliKeyTextRule">
        <source>a key given as text is used as written, spaces included, and may hold any characters but control characters such as tabs</source>
        <translation>a key given as text is used as written, spaces included, and may hold any characters but control characters such as tabs</translation>
    </message>
    <message id="cliHexKeyRule">
        <source>a key given in hexadecimal is 32, 48 or 64 hexadecimal digits (16, 24 or 32 bytes)</source>
        <translation>a key given in hexadecimal is 32, 48 or 64 hexadecimal digits (16, 24 or 32 bytes)</translation>
    </message>
    <message id="cliLineTooLong">
        <source>%1: the first line is longer than %2 bytes, far more than a key or a secret; refused without reading on</source>
        <translation>%1: the first line is longer than %2 bytes, far more than a key or a secret; refused without reading on</translation>
    </message>
    <message id="cliTypedTooLong">
        <source>what was typed is longer than %1 bytes</source>
        <translation>what was typed is longer than %1 bytes</translation>
    </message>
    <message id="cliDefaultKeyNotConfigured">
        <source>%1 uses the default key of its family, which is not configured: set [defaultKeys] %2= in %3 (32 hexadecimal digits)</source>
        <translation>%1 uses the default key of its family, which is not configured: set [defaultKeys] %2= in %3 (32 hexadecimal digits)</translation>
    </message>
    <message id="cliNewKeyEmpty">
        <source>the new key file %1 holds an empty key; give --allow-empty-key if that is meant</source>
        <translation>the new key file %1 holds an empty key; give --allow-empty-key if that is meant</translation>
    </message>
    <message id="cliKeySaveWarning">
        <source>warning: the key could not be saved: %1</source>
        <translation>warning: the key could not be saved: %1</translation>
    </message>
    <message id="cliKeyStoreNotWritten">
        <source>%1 could not be written</source>
        <translation>%1 could not be written</translation>
    </message>
    <message id="cliKeyStoreUnusable">
        <source>the key store in %1 cannot be used</source>
        <translation>the key store in %1 cannot be used</translation>
    </message>
    <message id="cliKeyStoreNotChanged">
        <source>the key store %1 could not be changed</source>
        <translation>the key store %1 could not be changed</translation>
    </message>
    <message id="cliNoStoredKey">
        <source>no key is stored for %1; &quot;kelvarion-cli keys list&quot; lists the stored ones</source>
        <translation>no key is stored for %1; &quot;kelvarion-cli keys list&quot; lists the stored ones</translation>
    </message>
    <message id="cliConfirmClearKeys">
        <source>this removes every stored key; confirm with --yes</source>
        <translation>this removes every stored key; confirm with --yes</translation>
    </message>
    <message id="cliAddressInUse">
        <source>%1: %2 is already used by %3</source>
        <translation>%1: %2 is already used by %3</translation>
    </message>
    <message id="cliPlanUnreadable">
        <source>cannot read the plan %1: %2</source>
        <translation>cannot read the plan %1: %2</translation>
    </message>
    <message id="cliPlanEmpty">
        <source>the plan %1 is empty</source>
        <translation>the plan %1 is empty</translation>
    </message>
    <message id="cliPlanTooLarge">
        <source>the plan %1 is larger than %2 bytes, the most a plan may hold; split it</source>
        <translation>the plan %1 is larger than %2 bytes, the most a plan may hold; split it</translation>
    </message>
    <message id="cliPlanUnknownColumn">
        <source>row %1, column &quot;%2&quot;: not a known field</source>
        <translation>row %1, column &quot;%2&quot;: not a known field</translation>
    </message>
    <message id="cliPlanColumnTwice">
        <source>row %1: column &quot;%2&quot; is named twice (columns %3 and %4)</source>
        <translation>row %1: column &quot;%2&quot; is named twice (columns %3 and %4)</translation>
    </message>
    <message id="cliPlanNoSerialColumn">
        <source>row %1: the header has no column &quot;serial&quot;</source>
        <translation>row %1: the header has no column &quot;serial&quot;</translation>
    </message>
    <message id="cliPlanCellCount">
        <source>row %1: %2 cells for %3 columns</source>
        <translation>row %1: %2 cells for %3 columns</translation>
    </message>
    <message id="cliPlanSerialEmpty">
        <source>row %1, column serial: empty</source>
        <translation>row %1, column serial: empty</translation>
    </message>
    <message id="cliPlanSerialTwice">
        <source>rows %1 and %2, column serial: %3 appears twice</source>
        <translation>rows %1 and %2, column serial: %3 appears twice</translation>
    </message>
    <message id="cliPlanAddressTwice">
        <source>rows %1 and %2, column ip: both give %3</source>
        <translation>rows %1 and %2, column ip: both give %3</translation>
    </message>
    <message id="cliOnOrOff">
        <source>on or off</source>
        <translation>on or off</translation>
    </message>
    <message id="cliRowNotFound">
        <source>not found</source>
        <translation>not found</translation>
    </message>
    <message id="cliRowUnreadable">
        <source>the network configuration could not be read</source>
        <translation>the network configuration could not be read</translation>
    </message>
    <message id="cliRowNothingToChange">
        <source>nothing to change</source>
        <translation>nothing to change</translation>
    </message>
    <message id="cliRowAddressInUse">
        <source>address in use</source>
        <translation>address in use</translation>
    </message>
    <message id="cliRowKeyRequired">
        <source>key required</source>
        <translation>key required</translation>
    </message>
    <message id="cliExpectedIdValue">
        <source>--set: expected ID=VALUE</source>
        <translation>--set: expected ID=VALUE</translation>
    </message>
    <message id="cliExpectedIdFile">
        <source>--secret-file %1: expected ID=FILE</source>
        <translation>--secret-file %1: expected ID=FILE</translation>
    </message>
    <message id="cliSecretFileUnreadable">
        <source>--secret-file %1: cannot read %2: %3</source>
        <translation>--secret-file %1: cannot read %2: %3</translation>
    </message>
    <message id="cliNoSuchParameter">
        <source>--set %1: the device has no parameter %1</source>
        <translation>--set %1: the device has no parameter %1</translation>
    </message>
    <message id="cliNumberRange">
        <source>--set %1: %2 (%3) takes a whole number from 0 to %4</source>
        <translation>--set %1: %2 (%3) takes a whole number from 0 to %4</translation>
    </message>
    <message id="cliTakesOnOrOff">
        <source>--set %1: %2 takes on or off</source>
        <translation>--set %1: %2 takes on or off</translation>
    </message>
    <message id="cliTextTooLong">
        <source>%1: %2 takes at most %3 bytes of UTF-8 text</source>
        <translation>%1: %2 takes at most %3 bytes of UTF-8 text</translation>
    </message>
    <message id="cliEncryptedOnCommandLine">
        <source>--set %1: %2 is an encrypted parameter, whose value never goes on the command line; give its value with --secret %1 (asked on the terminal) or --secret-file %1=FILE (the file&apos;s first line)</source>
        <translation>--set %1: %2 is an encrypted parameter, whose value never goes on the command line; give its value with --secret %1 (asked on the terminal) or --secret-file %1=FILE (the file&apos;s first line)</translation>
    </message>
    <message id="cliNotEncrypted">
        <source>%1 %2: not an encrypted text parameter</source>
        <translation>%1 %2: not an encrypted text parameter</translation>
    </message>
    <message id="cliNoTerminalForSecret">
        <source>--secret %1: no terminal to ask on; give the value with --secret-file %1=FILE</source>
        <translation>--secret %1: no terminal to ask on; give the value with --secret-file %1=FILE</translation>
    </message>
    <message id="cliSecretPrompt">
        <source>%1 (%2) of %3: </source>
        <translation>%1 (%2) of %3: </translation>
    </message>
    <message id="cliSearchAddressesNotWritten">
        <source>the search addresses could not be written to settings.ini in %1</source>
        <translation>the search addresses could not be written to settings.ini in %1</translation>
    </message>
    <message id="cliNotASearchAddress">
        <source>&quot;%1&quot; is not among the search addresses</source>
        <translation>&quot;%1&quot; is not among the search addresses</translation>
    </message>
    <message id="cliConfirmFactoryReset">
        <source>a factory reset erases the device&apos;s settings; confirm with --yes</source>
        <translation>a factory reset erases the device&apos;s settings; confirm with --yes</translation>
    </message>
    <message id="cliBatchNotFound">
        <source>not found</source>
        <translation>not found</translation>
    </message>
    <message id="cliNoDeviceOfType">
        <source>no device of type %1 found; "kelvarion-cli scan" lists the devices that answer</source>
        <translation>no device of type %1 found; "kelvarion-cli scan" lists the devices that answer</translation>
    </message>
    <message id="cliSerialTwice">
        <source>%1 is named twice</source>
        <translation>%1 is named twice</translation>
    </message>
    <message id="cliSerialEmpty">
        <source>an empty serial number in the list (two commas, or one at an end)</source>
        <translation>an empty serial number in the list (two commas, or one at an end)</translation>
    </message>
    <message id="cliSerialOrType">
        <source>name the devices: SERIAL[,SERIAL...] or --type TYPE, not both</source>
        <translation>name the devices: SERIAL[,SERIAL...] or --type TYPE, not both</translation>
    </message>
    <message id="cliConfirmFactoryResetMany">
        <source>a factory reset of %1 devices erases their settings; confirm on a terminal or with --yes</source>
        <translation>a factory reset of %1 devices erases their settings; confirm on a terminal or with --yes</translation>
    </message>
    <message id="cliAskFactoryResetMany">
        <source>Restore the factory settings of %1 devices, erasing their settings? Type yes to go on: </source>
        <translation>Restore the factory settings of %1 devices, erasing their settings? Type yes to go on: </translation>
    </message>
    <message id="cliNotConfirmed">
        <source>not confirmed; nothing was sent</source>
        <translation>not confirmed; nothing was sent</translation>
    </message>
    <message id="cliStopping">
        <source>stopping: what is in flight ends first</source>
        <translation>stopping: what is in flight ends first</translation>
    </message>
    <message id="cliRetryCommand">
        <source>to try again: %1</source>
        <translation>to try again: %1</translation>
    </message>
    <message id="cliFirmwareFileMissing">
        <source>name the firmware file: firmware SERIAL FILE or firmware --type TYPE FILE</source>
        <translation>name the firmware file: firmware SERIAL FILE or firmware --type TYPE FILE</translation>
    </message>
    <message id="cliInBootloader">
        <source>%1 waits in its bootloader, where its configuration cannot be read; a firmware upload brings it back: kelvarion-cli firmware %2 FILE</source>
        <translation>%1 waits in its bootloader, where its configuration cannot be read; a firmware upload brings it back: kelvarion-cli firmware %2 FILE</translation>
    </message>
    <message id="cliBootloaderNotice">
        <source>%1 now waits in its bootloader; running the same command again retries the upload.</source>
        <translation>%1 now waits in its bootloader; running the same command again retries the upload.</translation>
    </message>
    <message id="cliNoJsonOutput">
        <source>--json: this command has no JSON output, or another form was chosen (--csv)</source>
        <translation>--json: this command has no JSON output, or another form was chosen (--csv)</translation>
    </message>
    <message id="cliMetricsNotWritten">
        <source>the metrics could not be written to %1: %2</source>
        <translation>the metrics could not be written to %1: %2</translation>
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
    <message id="readNeedsKey">
        <source>The device protects its settings; without its security key they cannot be read</source>
        <translation>The device protects its settings; without its security key they cannot be read</translation>
    </message>
    <message id="scanCutShort">
        <source>The scan was cut short at its time limit: the list shows the devices found until then</source>
        <translation>The scan was cut short at its time limit: the list shows the devices found until then</translation>
    </message>
    <message id="keyIgnored">
        <source>The device ignored the security key, which is wrong and no longer used</source>
        <translation>The device ignored the security key, which is wrong and no longer used</translation>
    </message>
    <message id="cliBackupUsage">
        <source>backup: give SERIAL (and -o FILE, or the document on standard output), or --all with -d DIR</source>
        <translation>backup: give SERIAL (and -o FILE, or the document on standard output), or --all with -d DIR</translation>
    </message>
    <message id="cliBackupWritten">
        <source>%1: configuration saved to %2</source>
        <translation>%1: configuration saved to %2</translation>
    </message>
    <message id="cliBackupNotWritten">
        <source>%1 could not be written; nothing was changed there: %2</source>
        <translation>%1 could not be written; nothing was changed there: %2</translation>
    </message>
    <message id="cliBackupFailed">
        <source>%1: no backup written</source>
        <translation>%1: no backup written</translation>
    </message>
    <message id="cliWatchCutShort">
        <source>A scan was cut short at its time limit: it is not compared, and no device is called gone for it</source>
        <translation>A scan was cut short at its time limit: it is not compared, and no device is called gone for it</translation>
    </message>
    <message id="cliBackupSummary">
        <source>%1 backed up, %2 failed</source>
        <translation>%1 backed up, %2 failed</translation>
    </message>
    <message id="cliBackupRefused">
        <source>%1; nothing was sent</source>
        <translation>%1; nothing was sent</translation>
    </message>
    <message id="cliRestoreOtherType">
        <source>%1: the backup is of a device of type %2; --force restores it anyway</source>
        <translation>%1: the backup is of a device of type %2; --force restores it anyway</translation>
    </message>
    <message id="cliRestorePlanned">
        <source>%1: current -&gt; planned</source>
        <translation>%1: current -&gt; planned</translation>
    </message>
    <message id="cliRestoreSecretGiven">
        <source>encrypted; the value given is written</source>
        <translation>encrypted; the value given is written</translation>
    </message>
    <message id="cliRestoreSkippedMissing">
        <source>%1: the device has no such parameter; skipped</source>
        <translation>%1: the device has no such parameter; skipped</translation>
    </message>
    <message id="cliRestoreSkippedType">
        <source>%1: %2 in the backup, %3 on the device; skipped</source>
        <translation>%1: %2 in the backup, %3 on the device; skipped</translation>
    </message>
    <message id="cliRestoreSkippedLength">
        <source>%1: longer than the device&apos;s limit of %2 bytes; skipped</source>
        <translation>%1: longer than the device&apos;s limit of %2 bytes; skipped</translation>
    </message>
    <message id="cliRestoreSkippedSecret">
        <source>%1: encrypted, and no value given (--secret %2 or --secret-file %2=FILE); skipped</source>
        <translation>%1: encrypted, and no value given (--secret %2 or --secret-file %2=FILE); skipped</translation>
    </message>
    <message id="cliRestoreUnchanged">
        <source>%1: unchanged; the device already holds the backup&apos;s configuration</source>
        <translation>%1: unchanged; the device already holds the backup&apos;s configuration</translation>
    </message>
    <message id="cliRestoreDryRun">
        <source>dry run: nothing was sent</source>
        <translation>dry run: nothing was sent</translation>
    </message>
    <message id="cliRestoreDone">
        <source>%1: configuration restored</source>
        <translation>%1: configuration restored</translation>
    </message>
    <message id="cliRestorePartly">
        <source>%1: the parameters were restored, the network settings were not</source>
        <translation>%1: the parameters were restored, the network settings were not</translation>
    </message>
    <message id="cliRestoreFailed">
        <source>%1: the restore failed; nothing was written</source>
        <translation>%1: the restore failed; nothing was written</translation>
    </message>
    <message id="cliHistoryTime">
        <source>TIME</source>
        <translation>TIME</translation>
    </message>
    <message id="cliHistoryUser">
        <source>USER</source>
        <translation>USER</translation>
    </message>
    <message id="cliHistoryProgram">
        <source>PROGRAM</source>
        <translation>PROGRAM</translation>
    </message>
    <message id="cliHistoryDevice">
        <source>DEVICE</source>
        <translation>DEVICE</translation>
    </message>
    <message id="cliHistoryOperation">
        <source>OPERATION</source>
        <translation>OPERATION</translation>
    </message>
    <message id="cliHistoryOutcome">
        <source>OUTCOME</source>
        <translation>OUTCOME</translation>
    </message>
    <message id="cliHistoryChanges">
        <source>CHANGES</source>
        <translation>CHANGES</translation>
    </message>
    <message id="cliHistoryEmpty">
        <source>no changes logged in %1</source>
        <translation>no changes logged in %1</translation>
    </message>
    <message id="cliHistorySinceRefused">
        <source>--since %1: expected a date and time such as 2026-12-18T07:30, a date, or a span back from now such as 90m, 12h or 7d</source>
        <translation>--since %1: expected a date and time such as 2026-12-18T07:30, a date, or a span back from now such as 90m, 12h or 7d</translation>
    </message>
    <message id="saveConfiguration">
        <source>Save configuration…</source>
        <translation>Save configuration…</translation>
    </message>
    <message id="restoreConfiguration">
        <source>Restore configuration…</source>
        <translation>Restore configuration…</translation>
    </message>
    <message id="backupFileFilter">
        <source>Configuration backup (*.json)</source>
        <translation>Configuration backup (*.json)</translation>
    </message>
    <message id="configurationSaved">
        <source>Configuration of %1 saved to %2</source>
        <translation>Configuration of %1 saved to %2</translation>
    </message>
    <message id="configurationNotSaved">
        <source>Configuration of %1 not saved to %2: %3</source>
        <translation>Configuration of %1 not saved to %2: %3</translation>
    </message>
    <message id="backupFileRefused">
        <source>Nothing was restored. %1</source>
        <translation>Nothing was restored. %1</translation>
    </message>
    <message id="restoreQuestion">
        <source>Write these changes to %1?</source>
        <translation>Write these changes to %1?</translation>
    </message>
    <message id="restoreOtherType">
        <source>The backup was taken from a device of type %1.</source>
        <translation>The backup was taken from a device of type %1.</translation>
    </message>
    <message id="restoreSkipped">
        <source>%1: does not fit this device; left as it is</source>
        <translation>%1: does not fit this device; left as it is</translation>
    </message>
    <message id="restoreSecretSkipped">
        <source>%1: encrypted, not kept in a backup; left as it is</source>
        <translation>%1: encrypted, not kept in a backup; left as it is</translation>
    </message>
    <message id="restoreButton">
        <source>RESTORE</source>
        <translation>RESTORE</translation>
    </message>
    <message id="restoreUnchanged">
        <source>%1 already has the configuration of the backup</source>
        <translation>%1 already has the configuration of the backup</translation>
    </message>
    <message id="restoreSucceeded">
        <source>Configuration of %1 was successfully restored.</source>
        <translation>Configuration of %1 was successfully restored.</translation>
    </message>
    <message id="restorePartly">
        <source>%1: the parameters were restored, the network settings were not.</source>
        <translation>%1: the parameters were restored, the network settings were not.</translation>
    </message>
    <message id="restoreFailed">
        <source>Configuration of %1 could not be restored.</source>
        <translation>Configuration of %1 could not be restored.</translation>
    </message>
    <message id="lastChanges">
        <source>Last changes</source>
        <translation>Last changes</translation>
    </message>
</context>
</TS>
