#pragma once

#include "udpdevice.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// A firmware file read whole and found fit to send, before the device is
// asked into its bootloader: a device left there by a file that turns out
// to be unusable would wait for an upload that never comes.
struct CheckedFirmware
{
    QList<QByteArray> blocks;
    qint64 bytes = 0;
};

// The file's own problems: the path, its extension, the reader's verdict and
// a block count the 16-bit block index can number. `error` gets the reason.
std::optional<CheckedFirmware> checkFirmwareFile(const QString &path, QString &error);

// Whether every block fits one request to this device, in an encrypted
// envelope when `envelope` is set. Empty when they do; the reason otherwise.
QString blockSizeProblem(const CheckedFirmware &firmware, const UdpDevice &device, bool envelope);

// The bootloader names itself after the device with this suffix.
bool inBootloader(const UdpDevice &device);
// The device's type without that suffix.
QString typeOutsideBootloader(const UdpDevice &device);
