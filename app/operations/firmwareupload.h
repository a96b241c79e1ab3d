#pragma once

#include "firmwarefile.h"
#include "udpclient.h"
#include "udpdevice.h"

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

// One step of an upload: its progress value, and from the first block on
// which block goes out next. A failure names the block that got no answer
// by the step before it, exactly, where the percentage alone would not.
struct FirmwareStep
{
    int progress = 0;
    qsizetype block = -1; // from 0; -1 before the first block
    qsizetype blockCount = 0;

    friend bool operator==(const FirmwareStep &, const FirmwareStep &) = default;
};

// Switches the device into its bootloader, announces the update and writes
// the image's blocks, one request each; the last must be answered `reboot`.
// Yields the steps in order and ends after progress 100 or -1. The image
// was read and checked before (readFirmwareForUpload, blockSizeProblem):
// nothing about it can fail once the device waits in its bootloader.
//
// The stream is lazy: nothing is sent before the first value is asked for,
// and each value waits for the consumer. It owns everything it uses, so the
// consumer may drop it between two values; the upload then simply stops.
QCoro::AsyncGenerator<FirmwareStep>
uploadFirmware(std::shared_ptr<UdpClient> client, DevicePtr device, FirmwareImage firmware,
               std::chrono::milliseconds bootloaderWait = kBootloaderWait);

// Where a consumer that was asked to stop may drop the stream: before
// anything was sent, or once the device has said where it is (the identify
// after the bootloader wait) and before each further request. Dropped
// between enterBootloader and that identify, nobody would know whether the
// device now waits in its bootloader; dropped before a block, the block
// before it has had its answer.
bool canStopAt(const FirmwareStep &step);

// Why an upload ended without `done`, judged from the last step it reported
// before it ended and from where the device now is.
enum class FirmwareFailure
{
    notAsked,       // nothing reached the device (the request could not be made)
    noBootloader,   // no bootloader answered after the wait
    updateRefused,  // the bootloader did not take the update's announcement
    blockUnanswered, // a block got no answer, or one for another block
    lastBlock,      // the last block got no answer, or no restart followed
};
FirmwareFailure firmwareFailure(const FirmwareStep &lastReported, const UdpDevice &device);

// A device restarting into new firmware is silent for seconds; one that has
// not answered after this long is left to the next scan.
inline constexpr std::chrono::seconds kRestartAnswerLimit{45};

// After its last block a device restarts into the new firmware. Asks who it
// is until it answers as itself, not as its bootloader, or `limit` has
// passed; the record then takes the type and version it answered with.
// True when it answered.
QCoro::Task<bool> awaitRestart(std::shared_ptr<UdpClient> client, DevicePtr device,
                               std::chrono::milliseconds limit);
