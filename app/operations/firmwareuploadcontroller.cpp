/*
 * Drives a firmware upload for the user interface and publishes its course as states. A picked
 * file is read and checked first, and a problem ends in a rejected state before anything is sent.
 * Otherwise a detached coroutine consumes the repository's step stream, turns each step into a
 * state and, if so configured, waits for the device to come back. The coroutines hold the
 * controller through a QPointer and check it after each wait, so they can outlive it. Stopping
 * works through a shared flag that is looked at between steps.
 */
#include "firmwareuploadcontroller.h"

#include "firmwareupdate.h"
#include "firmwareupload.h"

#include <QPointer>

FirmwareUploadController::FirmwareUploadController(DeviceRepository &repository, QObject *parent)
    : QObject(parent), m_repository(repository)
{
}

void FirmwareUploadController::publish(FirmwareUploadState state)
{
    // Equal states are dropped, so listeners hear only of real changes.
    if (state == m_state)
        return;
    m_state = std::move(state);
    Q_EMIT stateChanged(m_state);
}

void FirmwareUploadController::startUpload(const DevicePtr &device)
{
    if (!m_picker)
        return;
    // The picker travels by value: the dialog may outlive this controller.
    auto run = [](QPointer<FirmwareUploadController> self, FirmwareFilePicker pick,
                  DevicePtr device) -> QCoro::Task<> {
        const std::optional<QString> file = co_await pick();
        // A cancelled dialog and an empty file name both end here without any state being
        // published.
        if (!self || !file || file->isEmpty())
            co_return;
        self->upload(device, *file);
    };
    // The lambda captures nothing and gets everything as parameters, which a coroutine copies into
    // its own frame; captures would be gone with the lambda object at the first suspension.
    run(QPointer<FirmwareUploadController>(this), m_picker, device);
}

void FirmwareUploadController::reject(const DevicePtr &device, QString reason)
{
    FirmwareUploadState rejected{FirmwareUploadStateKind::rejected, 0, device, std::move(reason)};
    // The same file picked again is refused again, and that is news too.
    if (rejected == m_state)
        publish({});
    publish(std::move(rejected));
}

void FirmwareUploadController::upload(const DevicePtr &device, const QString &file)
{
    FirmwareImage firmware;
    try {
        firmware = readFirmwareForUpload(file);
    } catch (const FirmwareFileError &e) {
        reject(device, QString::fromUtf8(e.what()));
        return;
    }
    upload(device, std::move(firmware));
}

bool FirmwareUploadController::isRunning() const
{
    return m_state.kind == FirmwareUploadStateKind::started
           || m_state.kind == FirmwareUploadStateKind::progress;
}

void FirmwareUploadController::upload(const DevicePtr &device, FirmwareImage firmware)
{
    if (const QString problem = blockSizeProblem(firmware, *device); !problem.isEmpty()) {
        reject(device, problem);
        return;
    }
    // Each upload gets a flag of its own, so a later stop() cannot reach the loop of an earlier
    // one.
    m_stop = std::make_shared<bool>(false);
    publish({FirmwareUploadStateKind::started, 0, device, {}});
    // Consumed to its end even without a controller: a device left halfway
    // through an upload serves nobody. Only stop() ends it early.
    auto run = [](QPointer<FirmwareUploadController> self,
                  QCoro::AsyncGenerator<FirmwareStep> steps, DevicePtr device,
                  std::shared_ptr<bool> stop, bool awaitBack,
                  std::shared_ptr<UdpClient> client) -> QCoro::Task<> {
        FirmwareStep before;
        bool done = false;
        QCORO_FOREACH(const FirmwareStep &step, steps)
        {
            // A stop requested at an unsuitable step stays pending. Set at progress 2, it lets 2
            // and 5 pass and takes effect at 6, once the device has been identified.
            if (*stop && canStopAt(step)) {
                if (self)
                    self->stoppedAt(device, step);
                co_return;
            }
            done = step.progress == FirmwareProgress::done;
            if (self)
                self->reported(device, step, before);
            // Kept because the failure step itself carries no block: its fields are just the
            // defaults.
            before = step;
        }
        if (!done || !awaitBack)
            co_return;
        const bool back = co_await awaitRestart(client, device, kRestartAnswerLimit);
        if (self)
            self->restartAnswered(device, back);
    };
    run(QPointer<FirmwareUploadController>(this),
        m_repository.uploadFirmware(device, std::move(firmware)), device, m_stop, m_awaitRestart,
        m_repository.client());
}

void FirmwareUploadController::stop()
{
    if (m_stop && isRunning())
        *m_stop = true;
}

// The step was received but not carried out, so its block is the one that would have gone out
// next.
void FirmwareUploadController::stoppedAt(const DevicePtr &device, const FirmwareStep &step)
{
    FirmwareUploadState state;
    state.kind = FirmwareUploadStateKind::stopped;
    state.device = device;
    state.block = step.block;
    state.blockCount = step.blockCount;
    state.lastProgress = step.progress;
    publish(std::move(state));
}

void FirmwareUploadController::restartAnswered(const DevicePtr &device, bool back)
{
    // Only while the upload's done is still what is shown.
    if (m_state.kind != FirmwareUploadStateKind::done || m_state.device != device)
        return;
    FirmwareUploadState state = m_state;
    state.deviceBack = back;
    publish(std::move(state));
}

void FirmwareUploadController::reported(const DevicePtr &device, const FirmwareStep &step,
                                        const FirmwareStep &before)
{
    FirmwareUploadState state;
    switch (step.progress) {
    case FirmwareProgress::done:
        state.kind = FirmwareUploadStateKind::done;
        state.device = device;
        state.lastProgress = step.progress;
        break;
    case FirmwareProgress::failed:
        // Where it stopped: the step before the failure was the last one
        // that went out.
        state.kind = FirmwareUploadStateKind::failed;
        // If block 4 of 10 gets no answer, the step before was progress 44 (10 + 85 * 4 / 10), and
        // the state names block 4, counted from 0. A failure before the first block leaves -1.
        state.device = device;
        state.block = before.block;
        state.blockCount = before.blockCount;
        state.lastProgress = before.progress;
        break;
    default:
        state.kind = FirmwareUploadStateKind::progress;
        state.device = device;
        state.progress = step.progress;
        state.block = step.block;
        state.blockCount = step.blockCount;
        state.lastProgress = step.progress;
        break;
    }
    publish(std::move(state));
}
