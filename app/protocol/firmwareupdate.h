#pragma once

#include "firmwarefile.h"
#include "udpdevice.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The bootloader numbers blocks in two bytes: indexes 0 to 65,535.
inline constexpr qsizetype kMaxFirmwareBlocks = 0x10000;

// Reads a firmware file whole and checks what can be checked without a
// device: the name, the contents, and a block count the index can number.
// Done before any device is asked into its bootloader: a device left there
// by a file that turns out to be unusable waits for an upload that never
// comes. Throws FirmwareFileError with the reason, which names the file.
FirmwareImage readFirmwareForUpload(const QString &path);

// Whether every block fits one request to this device, in an encrypted
// envelope when its network encryption is on. Empty when they do; the
// reason otherwise.
QString blockSizeProblem(const FirmwareImage &firmware, const UdpDevice &device);

// The writeUpdate payload: the block's index and length, big-endian in two
// bytes each, then the block's bytes as they are. Throws OutOfRangeError
// for an index or a length that two bytes cannot hold.
QByteArray writeUpdatePayload(qsizetype index, QByteArrayView block);

// The bootloader names itself after the device with this suffix.
bool inBootloader(const UdpDevice &device);
// The device's type without that suffix.
QString typeOutsideBootloader(const UdpDevice &device);
