#pragma once

#include "devicerepository.h"
#include "udpdevice.h"
#include "operationstate.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

// rejected: the file, or its blocks for this device, could not be used;
// nothing was sent, and the device goes on as it was. stopped: stop() ended
// the upload between two requests.
enum class FirmwareUploadStateKind
{
    idle,
    started,
    progress,
    done,
    failed,
    rejected,
    stopped
};

struct FirmwareUploadState
{
    FirmwareUploadStateKind kind = FirmwareUploadStateKind::idle;
    int progress = 0; // progress only: 1 to 94
    DevicePtr device; // from started on
    QString reason{}; // rejected only
    // progress: the block going out next, from 0; failed: the block that
    // got no answer; stopped: the block that was not sent. -1 before the
    // blocks.
    qsizetype block = -1;
    qsizetype blockCount = 0;
    // progress, failed and stopped: the last progress value reported.
    int lastProgress = 0;
    // done, with the restart awaited (setAwaitRestart): none while the
    // device restarts; then whether it answered as itself again, its record
    // holding the version it answered with.
    std::optional<bool> deviceBack = std::nullopt;

    friend bool operator==(const FirmwareUploadState &a, const FirmwareUploadState &b)
    {
        return a.kind == b.kind && a.progress == b.progress && a.reason == b.reason
               && a.block == b.block && a.blockCount == b.blockCount
               && a.lastProgress == b.lastProgress && a.deviceBack == b.deviceBack
               && sameDevice(a.device, b.device);
    }

    // The step the upload is at (progress) or ended after (failed, stopped).
    FirmwareStep step() const { return {lastProgress, block, blockCount}; }
};

// Asks the user for the firmware file: a file dialog on the desktop, the
// given path on the command line. Nothing, or an empty path, cancels.
using FirmwareFilePicker = std::function<QCoro::Task<std::optional<QString>>()>;

// Lets the user pick a firmware file, reads and checks it, and uploads it,
// publishing every progress value as it is reported. A file that cannot be
// used is refused before the device hears anything. An upload runs to its
// end once started.
class FirmwareUploadController : public QObject
{
    Q_OBJECT

public:
    explicit FirmwareUploadController(DeviceRepository &repository, QObject *parent = nullptr);

    const FirmwareUploadState &state() const { return m_state; }

    // How startUpload asks for the file; without one it asks nothing.
    void setFilePicker(FirmwareFilePicker picker) { m_picker = std::move(picker); }
    const FirmwareFilePicker &filePicker() const { return m_picker; }
    // After a successful upload, wait for the device to restart and answer
    // as itself, and publish done again with the outcome: the window then
    // shows the device's new type and version. Off unless set.
    void setAwaitRestart(bool on) { m_awaitRestart = on; }
    bool isRunning() const;

    // Sent once the key gate let the upload through. A cancelled pick
    // changes nothing and sends nothing.
    void startUpload(const DevicePtr &device);
    // Raised by startUpload with the picked file: reads and checks it, then
    // uploads it.
    void upload(const DevicePtr &device, const QString &file);
    // An image read and checked before (readFirmwareForUpload); its blocks
    // are still measured against this device.
    void upload(const DevicePtr &device, FirmwareImage firmware);
    // Ends the running upload between two requests (see canStopAt) and
    // publishes stopped; the device may be left in its bootloader.
    void stop();

Q_SIGNALS:
    void stateChanged(const FirmwareUploadState &state);

private:
    void publish(FirmwareUploadState state);
    void reject(const DevicePtr &device, QString reason);
    void reported(const DevicePtr &device, const FirmwareStep &step, const FirmwareStep &before);
    void stoppedAt(const DevicePtr &device, const FirmwareStep &step);
    void restartAnswered(const DevicePtr &device, bool back);

    DeviceRepository &m_repository;
    FirmwareFilePicker m_picker;
    FirmwareUploadState m_state;
    bool m_awaitRestart = false;
    // The running upload's stop flag, shared with its coroutine.
    std::shared_ptr<bool> m_stop;
};
