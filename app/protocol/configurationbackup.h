#pragma once

#include "datatype.h"
#include "networkconfiguration.h"
#include "protocolerror.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

struct UdpDevice;

// A backup file the reader refuses. The message is shown to the user as it
// is and names what is wrong: the member by its path in the document
// ("network.subnetMask", "parameters[3].value"), or the offset where the
// JSON itself breaks off. Reading a file prefixes the file's name.
class BackupFileError : public FormatError
{
public:
    using FormatError::FormatError;
};

// The document's layout; a reader refuses a later one rather than guess at
// what it added.
inline constexpr int kBackupFormatVersion = 1;

// A device's structure and its values each travel in one datagram of at
// most 2,048 bytes, so a backup is a few kilobytes even with every byte of
// a text escaped in JSON; a file far beyond that is not a backup (or is
// /dev/zero), and no more of it is read.
inline constexpr qsizetype kMaxBackupFileBytes = 1024 * 1024;

// One device-specific parameter as it was kept. An encrypted (`stringenc`)
// parameter cannot be read back from a device and is kept without a value,
// marked secret; its value never enters a backup.
struct BackupParameter
{
    int id = 0;
    QString name;
    DataType dataType = DataType::uInt8;
    int maxLength = -1;       // -1: the device gave no limit
    QVariant value;           // quint32, bool or QString; invalid: none kept
    bool secret = false;      // stringenc, so never a value

    friend bool operator==(const BackupParameter &, const BackupParameter &) = default;
};

// What a backup holds: when and by what it was taken, whose it was, and
// the device's network configuration (every field, also the two it cannot
// be given back: defaultKeyActive and extraByte) and parameters. Never a
// key.
struct ConfigurationBackup
{
    int formatVersion = kBackupFormatVersion;
    QString toolVersion;
    QDateTime time;
    QString deviceType;
    QString serialNumber;
    QString firmwareVersion;
    NetworkConfiguration network;
    QList<BackupParameter> parameters;

    friend bool operator==(const ConfigurationBackup &, const ConfigurationBackup &) = default;
};

// The backup of a device whose configuration, parameter structure and
// values were read; encrypted values are left out whatever the record holds.
// Throws FormatError for a device whose configuration was never read.
ConfigurationBackup backupOf(const UdpDevice &device, const QString &toolVersion,
                             const QDateTime &time);

// The document: indented JSON, members in a fixed order.
QByteArray backupDocument(const ConfigurationBackup &backup);

// Reads and checks the document whole: every member present with its type,
// addresses as dotted quads, each value of its parameter's type and within
// its range and maxLength, ids unique and within 16 bits, no value for an
// encrypted parameter. Members this version does not know are ignored.
// Throws BackupFileError naming the member.
ConfigurationBackup readBackupDocument(QByteArrayView bytes);

// Reads a file of at most kMaxBackupFileBytes and then the document; every
// message starts with the file's name.
ConfigurationBackup loadBackupFile(const QString &path);

// "TYPE-SERIAL.json", with the characters a file name cannot hold on any
// of the platforms replaced by '_': a device names itself.
QString backupFileName(const QString &deviceType, const QString &serialNumber);
