#pragma once

#include "batchrun.h"
#include "devicerepository.h"
#include "firmwareupload.h"
#include "restartcontroller.h"
#include "udpdevice.h"

#include <QList>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// What a batch does to each of its devices.
enum class BatchKind
{
    firmware,
    restart,
    factoryReset
};

// waiting: not started yet; running: its operation is under way.
enum class BatchItemStatus
{
    waiting,
    running,
    succeeded,
    failed,
    skipped,
    notStarted // the batch was stopped before this device's turn
};

// Why a device did not end as planned.
enum class BatchProblem
{
    none,
    configurationUnreadable,
    keyRefused,       // no usable key: the gate said no
    blocksTooLarge,   // detail: why (blockSizeProblem)
    alreadyAtVersion, // skipped; detail: the version
    firmware,         // see firmwareFailure
    restartRefused,   // restart or factory reset not confirmed by the device
    stopped,          // stopped before its end: between two requests
    failedToStart     // the request could not be made (a socket, say); detail: why
};

// One device of a batch and how it stands. The batch's own record: the
// device record beside it is the list's, which the operation changes in
// place as a single operation would.
struct BatchItem
{
    DevicePtr device;
    QString serialNumber;
    // Its own type, not its bootloader's, also when it came to the batch
    // from its bootloader.
    QString deviceType;
    BatchItemStatus status = BatchItemStatus::waiting;
    // Firmware: the last step reported; for a failure the step before it,
    // for a stop the one it stopped at.
    FirmwareStep step;
    BatchProblem problem = BatchProblem::none;
    FirmwareFailure firmwareFailure = FirmwareFailure::notAsked; // problem firmware only
    QString detail;
    // When it ended: answering from its bootloader, waiting for an upload.
    bool inBootloader = false;
    // Firmware with readBack: the version it answered with after its
    // restart; none when it has not answered (yet).
    std::optional<QString> versionAfter;

    bool hasEnded() const
    {
        return status != BatchItemStatus::waiting && status != BatchItemStatus::running;
    }
};

struct BatchOptions
{
    int parallel = kDefaultParallel;
    // Firmware: devices already at the file's version are updated all the
    // same.
    bool force = false;
    // Firmware: after the upload, wait for the device to answer as itself
    // again and take its new version into its record.
    bool readBack = false;
};

struct BatchState
{
    BatchKind kind = BatchKind::firmware;
    QList<BatchItem> items;
    bool running = false;
    bool stopping = false; // asked to stop, still ending what runs

    qsizetype count(BatchItemStatus status) const;
};

// Asked for a device's key before it is written to; true lets the device go
// on. The window's dialog or the command line's key sources.
using BatchKeyGate = std::function<QCoro::Task<bool>(DevicePtr)>;

// Runs one operation on many devices, at most `parallel` at a time, each
// through exchanges of its own, so a silent device holds up nobody else.
// Before any device is written to, every device's configuration is read
// (where it is not known) and judged, and the key gate is asked for each in
// turn, since it may ask the user. A device that fails ends alone. What each
// device came to is the batch's result, handed over with finished().
class BatchController : public QObject
{
    Q_OBJECT

public:
    explicit BatchController(DeviceRepository &repository, QObject *parent = nullptr);
    ~BatchController() override;

    const BatchState &state() const { return m_state; }
    bool isRunning() const { return m_state.running; }

    // Without one, a device that needs a key it does not have fails.
    void setKeyGate(BatchKeyGate gate) { m_keyGate = std::move(gate); }

    // The image was read and checked before (readFirmwareForUpload); each
    // device's blocks are measured against it here. A device already at the
    // image's version is skipped unless options.force.
    void updateFirmware(const DeviceList &devices, FirmwareImage firmware, BatchOptions options);
    void restart(const DeviceList &devices, RestartKind kind, BatchOptions options);

    // No further device starts; an upload ends after the block in flight
    // (see canStopAt), a restart request with its exchange.
    void stop();

Q_SIGNALS:
    // The batch started, was asked to stop, or ended.
    void stateChanged(const BatchState &state);
    // One device's status or progress changed. An upload reports when its
    // whole percentage or its step changes, not every block.
    void itemChanged(const BatchState &state, qsizetype index);
    // Every device with its end, in the order given.
    void finished(const QList<BatchItem> &outcomes);

private:
    struct Run;

    std::shared_ptr<Run> begin(BatchKind kind, const DeviceList &devices);
    // What a run reports, while it is the controller's current one.
    void reported(const Run &run, qsizetype index);
    void ended(const Run &run);

    static QCoro::Task<> runFirmware(std::shared_ptr<Run> run, FirmwareImage firmware,
                                     BatchOptions options);
    static QCoro::Task<> runRestart(std::shared_ptr<Run> run, RestartKind kind,
                                    BatchOptions options);
    static QCoro::Task<bool> prepare(std::shared_ptr<Run> run, qsizetype index,
                                     const FirmwareImage *firmware, BatchOptions options);
    static QCoro::Task<> passKeyGates(std::shared_ptr<Run> run);
    static QCoro::Task<bool> upload(std::shared_ptr<Run> run, qsizetype index,
                                    FirmwareImage firmware, bool readBack);
    static QCoro::Task<bool> restartOne(std::shared_ptr<Run> run, qsizetype index,
                                        RestartKind kind);

    DeviceRepository &m_repository;
    BatchKeyGate m_keyGate;
    BatchState m_state;
    std::shared_ptr<Run> m_run;
};
