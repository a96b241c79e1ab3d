#pragma once

#include "devicestream.h"
#include "udpclient.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <qcoro/qcoroasyncgenerator.h>

#include <chrono>
#include <memory>

// A device needs this long after enterBootloader before its bootloader
// answers.
inline constexpr std::chrono::milliseconds kBootloaderWait{5000};

// The values uploadFirmware reports besides the per-block ones.
namespace FirmwareProgress {
enum : int
{
    started = 1,
    bootloaderRequested = 2,
    waited = 5,
    identified = 6,
    updateAnnounced = 7,
    fileRead = 9,
    done = 100,
    failed = -1,
};
} // namespace FirmwareProgress

// Reported before block `index` of `count` is sent: 10 up to at most 94.
int blockProgress(qsizetype index, qsizetype count);

// The writeUpdate payload: the block's index and length (low 16 bits each,
// big-endian), then the block's bytes as they are.
QByteArray writeUpdatePayload(qsizetype index, QByteArrayView block);

// Switches the device into its bootloader, announces the update and writes
// the file's blocks, one request each; the last must be answered `reboot`.
// Yields the progress values in order and ends after 100 or -1. The file is
// read only once the device is in its bootloader; a file that cannot be read
// fails the upload and leaves the device there, ready for another try.
//
// The stream is lazy: nothing is sent before the first value is asked for,
// and each value waits for the consumer. It owns everything it uses, so the
// consumer may drop it between two values; the upload then simply stops.
QCoro::AsyncGenerator<int>
uploadFirmware(std::shared_ptr<UdpClient> client, DevicePtr device, QString file,
               std::chrono::milliseconds bootloaderWait = kBootloaderWait);
