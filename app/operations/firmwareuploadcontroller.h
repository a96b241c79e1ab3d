#pragma once

#include "devicerepository.h"
#include "devicestream.h"
#include "operationstate.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

enum class FirmwareUploadStateKind
{
    idle,
    started,
    progress,
    done,
    failed
};

struct FirmwareUploadState
{
    FirmwareUploadStateKind kind = FirmwareUploadStateKind::idle;
    int progress = 0; // progress only: 1 to 94
    DevicePtr device; // done and failed only

    friend bool operator==(const FirmwareUploadState &a, const FirmwareUploadState &b)
    {
        return a.kind == b.kind && a.progress == b.progress && sameDevice(a.device, b.device);
    }
};

// Asks the user for the firmware file: a file dialog on the desktop, the
// given path on the command line. Nothing, or an empty path, cancels.
using FirmwareFilePicker = std::function<QCoro::Task<std::optional<QString>>()>;

// Lets the user pick a firmware file and uploads it, publishing every
// progress value as it is reported. An upload runs to its end once started.
class FirmwareUploadController : public QObject
{
    Q_OBJECT

public:
    FirmwareUploadController(DeviceRepository &repository, FirmwareFilePicker picker,
                             QObject *parent = nullptr);

    const FirmwareUploadState &state() const { return m_state; }

    // Sent once the key gate let the upload through. A cancelled pick
    // changes nothing and sends nothing.
    void startUpload(const DevicePtr &device);
    // Raised by startUpload with the picked file.
    void upload(const DevicePtr &device, const QString &file);

Q_SIGNALS:
    void stateChanged(const FirmwareUploadState &state);

private:
    void publish(FirmwareUploadState state);
    void reported(const DevicePtr &device, int value);

    DeviceRepository &m_repository;
    FirmwareFilePicker m_picker;
    FirmwareUploadState m_state;
};
