/*
 * Runs a firmware upload, restart or factory reset over a list of devices. Each batch goes through
 * the same phases: devices are prepared in parallel, the key gates are passed one at a time, then
 * the real work runs in parallel. An item's status links the phases: whatever is still waiting
 * goes on to the next one, and a failed or skipped item drops out. The coroutines work on the
 * records of a shared run, and the controller copies them into its own state and signals as they
 * are reported. Stopping sets a flag that the phases look at between steps.
 */
#include "batchcontroller.h"

#include "devicereads.h"
#include "diagnostics.h"
#include "firmwareupdate.h"
#include "protocolerror.h"
#include "restartoperations.h"
#include "socketerror.h"

#include <QPointer>

qsizetype BatchState::count(BatchItemStatus status) const
{
    return std::count_if(items.cbegin(), items.cend(),
                         [status](const BatchItem &item) { return item.status == status; });
}

// One batch from its start to its end. It holds what its coroutines need,
// so the controller may go (the window closing) while they still run; they
// then finish without reporting.
struct BatchController::Run
{
    std::shared_ptr<UdpClient> client;
    QPointer<BatchController> controller;
    BatchKeyGate keyGate;
    // A vector: records in it are changed in place while others are
    // running, and it is never shared.
    std::vector<BatchItem> items;
    bool stopRequested = false;

    BatchItem &item(qsizetype index) { return items[size_t(index)]; }
    QList<BatchItem> outcomes() const { return QList<BatchItem>(items.cbegin(), items.cend()); }
    void report(qsizetype index) const
    {
        if (controller)
            controller->reported(*this, index);
    }
    // The function holds a plain pointer to this run, so it must not outlive it. The coroutines
    // that use it keep the run alive through their shared pointer parameter.
    std::function<bool()> stopped() const
    {
        return [this] { return stopRequested; };
    }
};

BatchController::BatchController(DeviceRepository &repository, QObject *parent)
    : QObject(parent), m_repository(repository)
{
}

BatchController::~BatchController() = default;

std::shared_ptr<BatchController::Run> BatchController::begin(BatchKind kind,
                                                             const DeviceList &devices)
{
    auto run = std::make_shared<Run>();
    run->client = m_repository.client();
    run->controller = this;
    run->keyGate = m_keyGate;
    // An item's index is its device's position in this list. The vector does not grow after this
    // loop, so indexes and references into it stay valid across the co_awaits.
    for (const DevicePtr &device : devices) {
        BatchItem item;
        item.device = device;
        item.serialNumber = device->serialNumber;
        item.deviceType = typeOutsideBootloader(*device);
        item.inBootloader = inBootloader(*device);
        run->items.push_back(item);
    }
    // Set before the signal and before any coroutine starts, since reports from a run that is not
    // the current one are ignored.
    m_run = run;
    m_state = BatchState{kind, run->outcomes(), true, false};
    Q_EMIT stateChanged(m_state);
    return run;
}

void BatchController::reported(const Run &run, qsizetype index)
{
    // A run is recognised by its address. Once it has ended, m_run is empty and a late report from
    // it changes nothing.
    if (m_run.get() != &run)
        return;
    m_state.items[index] = run.items[size_t(index)];
    Q_EMIT itemChanged(m_state, index);
}

void BatchController::ended(const Run &run)
{
    if (m_run.get() != &run)
        return;
    // A copy of its own, because a slot on stateChanged may alter m_state before finished is
    // emitted. The run itself survives the reset below, as the calling coroutine still holds it.
    const QList<BatchItem> outcomes = run.outcomes();
    m_state.items = outcomes;
    m_state.running = false;
    m_state.stopping = false;
    m_run.reset();
    Q_EMIT stateChanged(m_state);
    Q_EMIT finished(outcomes);
}

void BatchController::stop()
{
    if (!m_run || m_run->stopRequested)
        return;
    // Nothing is cancelled here: a request already sent runs to its answer, and the coroutines see
    // the flag at their next check. The current state shows stopping until the run has ended.
    m_run->stopRequested = true;
    m_state.stopping = true;
    Q_EMIT stateChanged(m_state);
}

void BatchController::updateFirmware(const DeviceList &devices, FirmwareImage firmware,
                                     BatchOptions options)
{
    if (isRunning())
        return;
    // The returned task is dropped on purpose. A QCoro task starts at once and runs on without its
    // task object, and its own copy of the shared pointer keeps the run alive.
    runFirmware(begin(BatchKind::firmware, devices), std::move(firmware), options);
}

void BatchController::restart(const DeviceList &devices, RestartKind kind, BatchOptions options)
{
    if (isRunning())
        return;
    runRestart(begin(kind == RestartKind::restart ? BatchKind::restart : BatchKind::factoryReset,
                     devices),
               kind, options);
}

namespace {
// The devices still waiting for their turn, by index.
QList<qsizetype> waitingItems(const std::vector<BatchItem> &items)
{
    QList<qsizetype> waiting;
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].status == BatchItemStatus::waiting)
            waiting.append(qsizetype(i));
    }
    return waiting;
}

void endWith(BatchItem &item, BatchItemStatus status, BatchProblem problem, QString detail = {})
{
    item.status = status;
    item.problem = problem;
    item.detail = std::move(detail);
    // Looked up again because the work may have moved the device into or out of its bootloader
    // since the batch began.
    item.inBootloader = item.device && inBootloader(*item.device);
}
} // namespace

// True leaves the item waiting, which lets it into the next phase; false means it has been given
// its final status and reported. For a restart firmware is null, and the version and block size
// checks fall away.
QCoro::Task<bool> BatchController::prepare(std::shared_ptr<Run> run, qsizetype index,
                                           const FirmwareImage *firmware, BatchOptions options)
{
    BatchItem &item = run->item(index);
    const DevicePtr device = item.device;
    // A device in its bootloader answers nothing but the upload's requests;
    // an upload is what it waits for.
    if (inBootloader(*device))
        co_return true;
    // Decided before anything is read from the device. With an image at version 5 and a device at
    // version 5 the item is skipped, unless force is set; an image without a version is never a
    // reason to skip.
    if (firmware && firmware->version && !options.force && device->version == *firmware->version) {
        endWith(item, BatchItemStatus::skipped, BatchProblem::alreadyAtVersion, *firmware->version);
        run->report(index);
        co_return false;
    }
    if (!device->configuration) {
        QString why;
        try {
            co_await loadConfiguration(run->client, device);
        } catch (const ProtocolError &e) {
            why = QString::fromUtf8(e.what());
        } catch (const SocketError &e) {
            why = QString::fromUtf8(e.what());
        }
        BatchItem &read = run->item(index);
        // The configuration itself decides, not the exception: a load that returns normally but
        // leaves none also fails the item, then with an empty reason.
        if (!device->configuration) {
            endWith(read, BatchItemStatus::failed, BatchProblem::configurationUnreadable, why);
            run->report(index);
            co_return false;
        }
    }
    if (firmware) {
        if (const QString problem = blockSizeProblem(*firmware, *device); !problem.isEmpty()) {
            endWith(run->item(index), BatchItemStatus::failed, BatchProblem::blocksTooLarge,
                    problem);
            run->report(index);
            co_return false;
        }
    }
    co_return true;
}

// One at a time: the gate may ask the user, and two questions at once
// would be one too many.
QCoro::Task<> BatchController::passKeyGates(std::shared_ptr<Run> run)
{
    // The loop runs over a list taken beforehand, so items that fail on the way do not disturb it.
    for (const qsizetype index : waitingItems(run->items)) {
        // The items left over stay waiting, and the caller marks them as not started. A stop
        // during a question still lets that one answer count.
        if (run->stopRequested)
            co_return;
        const DevicePtr device = run->item(index).device;
        if (inBootloader(*device))
            continue;
        // Without a gate nothing passes: every waiting device outside its bootloader then fails as
        // refused.
        bool passed = false;
        if (run->keyGate) {
            auto gate = run->keyGate(device);
            passed = co_await gate;
        }
        if (!passed) {
            endWith(run->item(index), BatchItemStatus::failed, BatchProblem::keyRefused);
            run->report(index);
        }
    }
}

QCoro::Task<bool> BatchController::upload(std::shared_ptr<Run> run, qsizetype index,
                                          FirmwareImage firmware, bool readBack)
{
    const DevicePtr device = run->item(index).device;
    run->item(index).status = BatchItemStatus::running;
    run->report(index);

    // The latest step other than done or failed. A failed step does not say how far the upload
    // came, so the failure is worked out from this one.
    FirmwareStep before;
    std::optional<FirmwareStep> last;
    bool stopped = false;
    {
        // The inner block destroys the stream before the outcome is recorded and before the wait
        // for the restart begins. Steps needed later are therefore copied out of it.
        auto steps = uploadFirmware(run->client, device, std::move(firmware));
        QCORO_FOREACH(const FirmwareStep &step, steps)
        {
            if (step.progress == FirmwareProgress::done
                || step.progress == FirmwareProgress::failed) {
                last = step;
                break;
            }
            // Dropping the stream here sends nothing more; what was sent
            // has had its answer.
            if (run->stopRequested && canStopAt(step)) {
                stopped = true;
                before = step;
                break;
            }
            BatchItem &item = run->item(index);
            // Must be compared before item.step is overwritten. Going from block 41 to 42 within
            // one phase only updates the record; a new phase, or a step with a negative block, is
            // also reported.
            const bool news = step.progress != item.step.progress || step.block < 0;
            item.step = step;
            before = step;
            if (news)
                run->report(index);
        }
    }

    BatchItem &item = run->item(index);
    item.step = before;
    if (stopped) {
        endWith(item, BatchItemStatus::failed, BatchProblem::stopped);
    } else if (last && last->progress == FirmwareProgress::done) {
        // With readBack the item is reported at its done step while still running, and then waits
        // for the device to return. A device that does not return in time still counts as
        // succeeded, only without versionAfter.
        if (readBack) {
            item.step = *last;
            run->report(index);
            const bool back = co_await awaitRestart(run->client, device, kRestartAnswerLimit);
            if (back)
                run->item(index).versionAfter = device->version;
        }
        endWith(run->item(index), BatchItemStatus::succeeded, BatchProblem::none);
        run->item(index).step = FirmwareStep{FirmwareProgress::done};
    } else {
        // Also taken when the stream ends without a done or failed step, as last is then empty.
        endWith(item, BatchItemStatus::failed, BatchProblem::firmware);
        item.firmwareFailure = firmwareFailure(before, *device);
    }
    run->report(index);
    co_return run->item(index).status == BatchItemStatus::succeeded;
}

QCoro::Task<bool> BatchController::restartOne(std::shared_ptr<Run> run, qsizetype index,
                                              RestartKind kind)
{
    const DevicePtr device = run->item(index).device;
    run->item(index).status = BatchItemStatus::running;
    run->report(index);
    auto request = kind == RestartKind::restart ? restartDevice(run->client, device)
                                                : resetToFactory(run->client, device);
    // A stop has no effect from here on; the item ends with the device's answer.
    const bool ok = co_await request;
    if (ok) {
        endWith(run->item(index), BatchItemStatus::succeeded, BatchProblem::none);
    } else {
        // As for one device: the key may have been the reason.
        forgetKey(*device);
        endWith(run->item(index), BatchItemStatus::failed, BatchProblem::restartRefused);
    }
    run->report(index);
    co_return ok;
}

QCoro::Task<> BatchController::runFirmware(std::shared_ptr<Run> run, FirmwareImage firmware,
                                           BatchOptions options)
{
    // A request for 0 or fewer at once becomes 1, and one above kMaxParallel is cut to
    // kMaxParallel.
    const int parallel = qBound(1, options.parallel, kMaxParallel);
    const std::function<bool()> stopped = run->stopped();
    {
        const QList<qsizetype> all = waitingItems(run->items);
        // Points into this coroutine's own parameter, which lives until the coroutine ends and so
        // outlasts the reads awaited below.
        const FirmwareImage *image = &firmware;
        const std::function<QCoro::Task<bool>(qsizetype)> read =
            [run, all, image, options](qsizetype i) { return prepare(run, all[i], image, options); };
        co_await runBatch<bool>(all.size(), parallel, read, stopped);
    }
    // Runs between the two parallel phases, so the questions are over before the first upload
    // starts.
    co_await passKeyGates(run);
    // Taken afresh, since items may have dropped out. The number given to the lambda is a position
    // in this list, not an item index: with items 0 and 2 left, position 1 means item 2.
    const QList<qsizetype> ready = waitingItems(run->items);
    // Named before they are awaited: GCC 12 destroys a lambda converted to
    // a temporary inside a co_await expression too early.
    const std::function<QCoro::Task<bool>(qsizetype)> send =
        [run, ready, firmware, readBack = options.readBack](qsizetype i) {
            return upload(run, ready[i], firmware, readBack);
        };
    co_await runBatch<bool>(ready.size(), parallel, send, stopped);
    // An upload sets its item to running first, so one still waiting here never had its turn.
    for (const qsizetype index : waitingItems(run->items)) {
        endWith(run->item(index), BatchItemStatus::notStarted, BatchProblem::stopped);
        run->report(index);
    }
    // Reached after a stop as well, so a batch ends with finished as long as its controller
    // exists.
    if (run->controller)
        run->controller->ended(*run);
}

QCoro::Task<> BatchController::runRestart(std::shared_ptr<Run> run, RestartKind kind,
                                          BatchOptions options)
{
    const int parallel = qBound(1, options.parallel, kMaxParallel);
    const std::function<bool()> stopped = run->stopped();
    {
        const QList<qsizetype> all = waitingItems(run->items);
        // The null image leaves just the configuration read, and that only for devices outside
        // their bootloader that have none yet.
        const std::function<QCoro::Task<bool>(qsizetype)> read =
            [run, all, options](qsizetype i) { return prepare(run, all[i], nullptr, options); };
        co_await runBatch<bool>(all.size(), parallel, read, stopped);
    }
    co_await passKeyGates(run);
    const QList<qsizetype> ready = waitingItems(run->items);
    const std::function<QCoro::Task<bool>(qsizetype)> send = [run, ready, kind](qsizetype i) {
        return restartOne(run, ready[i], kind);
    };
    co_await runBatch<bool>(ready.size(), parallel, send, stopped);
    // As for firmware: restartOne marks its item running before it sends, so these devices were
    // sent no restart or reset.
    for (const qsizetype index : waitingItems(run->items)) {
        endWith(run->item(index), BatchItemStatus::notStarted, BatchProblem::stopped);
        run->report(index);
    }
    if (run->controller)
        run->controller->ended(*run);
}
