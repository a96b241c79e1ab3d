#pragma once

#include "configurationbackup.h"
#include "configurationchanges.h"
#include "udpdevice.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>
#include <utility>

// One parameter whose value a restore would write. A secret's planned value
// was given by the user for this restore; it is never shown.
struct ParameterChange
{
    int id = 0;
    QString name; // the device's
    DataType dataType = DataType::uInt8;
    QVariant current; // invalid for a secret, which cannot be read
    QVariant planned;
    bool secret = false;

    friend bool operator==(const ParameterChange &, const ParameterChange &) = default;
};

// Why a parameter of the backup is left alone.
enum class SkipReason
{
    notOnDevice,      // the device has no parameter with that id
    otherDataType,    // it has, of another data type
    tooLongForDevice, // the text is longer than the device's maxLength
    secretNotGiven,   // encrypted: no value was given for it
};

struct SkippedParameter
{
    int id = 0;
    QString name; // the backup's
    SkipReason reason = SkipReason::notOnDevice;
    DataType kept = DataType::uInt8;     // the backup's data type
    DataType onDevice = DataType::uInt8; // otherDataType: the device's
    int deviceMaxLength = -1;            // tooLongForDevice: the device's limit

    friend bool operator==(const SkippedParameter &, const SkippedParameter &) = default;
};

// What a restore would do to one device: the settings and parameters whose
// values differ from the backup's, and the parameters it leaves alone and
// why. Made from the device as just read, so that only what differs is
// written.
struct RestorePlan
{
    // The backup was taken from a device of another type.
    bool otherDeviceType = false;
    QString backupDeviceType;
    // The configuration to write: the device's with the backup's settings;
    // none when they are the same (or the network is left out).
    std::optional<NetworkConfiguration> network;
    QList<NetworkSettingChange> networkChanges;
    QList<ParameterChange> parameterChanges;
    QList<SkippedParameter> skipped;
    // The backup file, as the change log names it.
    QString file;

    bool changesNothing() const { return networkChanges.isEmpty() && parameterChanges.isEmpty(); }
    bool writesSecrets() const;

    friend bool operator==(const RestorePlan &, const RestorePlan &) = default;
};

struct RestoreOptions
{
    // Leave the network settings as the device has them.
    bool skipNetwork = false;
    // Values for the backup's encrypted parameters, by id.
    QList<std::pair<int, QString>> secrets;
};

// Compares the backup with the device, whose configuration, parameter
// structure and values were read; the device keeps its defaultKeyActive and
// extraByte, which no write sets. A parameter the device has neither read
// nor kept a value of is not compared.
RestorePlan planRestore(const UdpDevice &device, const ConfigurationBackup &backup,
                        const RestoreOptions &options);
