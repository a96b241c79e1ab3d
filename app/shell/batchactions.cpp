/*
 * Connects the main screen's batch requests to the session's batch controller and the window. A
 * firmware request goes through the file picker and a check of the file, a restart request through
 * a confirmation dialog; both then start the batch and push its progress page. Each path waits for
 * the user along the way, so it holds the root by QPointer and looks again, once the answer is in,
 * whether the root still exists and no other batch has started. The key gate, the refresh of the
 * tiles and the window's close guard are installed here too.
 */
#include "batchactions.h"

#include "approot.h"
#include "appwindow.h"
#include "batchpanel.h"
#include "bannerqueue.h"
#include "devicelistmodel.h"
#include "devicelistview.h"
#include "firmwarefile.h"
#include "firmwareupdate.h"
#include "firmwareuploadcontroller.h"
#include "keygate.h"
#include "mainscreen.h"
#include "messagecatalogue.h"
#include "operationfeedback.h"
#include "overlaydialog.h"
#include "session.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace {

void showPanel(AppRoot &root)
{
    root.window().pushPage(new BatchPanel(root.session().batch(), root.catalogue()));
}

// The file is read and checked once, before any device hears of it.
QCoro::Task<> updateFirmware(QPointer<AppRoot> root, DeviceList devices)
{
    // Both parameters are taken by value: they live in the coroutine frame, whereas a reference to
    // the signal's argument would not outlast the first suspension.
    if (!root || devices.isEmpty() || root->session().batch().isRunning())
        co_return;
    const FirmwareFilePicker picker = root->firmwareUploadController().filePicker();
    if (!picker)
        co_return;
    const std::optional<QString> path = co_await picker();
    if (!root || !path)
        co_return;
    FirmwareImage firmware;
    try {
        firmware = readFirmwareForUpload(*path);
    } catch (const FirmwareFileError &e) {
        // Without a feedback object the error goes unshown, but the update ends here all the same
        // and no batch starts.
        if (OperationFeedback *feedback = root->feedback())
            feedback->showBanner(BannerIcon::warning, QString::fromUtf8(e.what()), {});
        co_return;
    }
    // Another batch may have been started while the file picker was open.
    if (root->session().batch().isRunning())
        co_return;
    BatchOptions options;
    // The list then shows each device's new version.
    options.readBack = true;
    root->session().batch().updateFirmware(devices, std::move(firmware), options);
    showPanel(*root);
}

void restart(AppRoot &root, const DeviceList &devices)
{
    if (devices.isEmpty() || root.session().batch().isRunning())
        return;
    const MessageCatalogue &texts = root.catalogue();
    auto *dialog = new OverlayDialog(&root.mainScreen(), OverlayDialog::OutsideClick::closes);
    dialog->setObjectName(QStringLiteral("batchRestartConfirmDialog"));
    dialog->setTitle(texts.confirmBatchRestart(devices.size()));
    auto *body = new QVBoxLayout(dialog->body());
    auto *named = new QLabel(dialog->body());
    named->setTextFormat(Qt::PlainText);
    named->setWordWrap(true);
    QStringList serials;
    for (const DevicePtr &device : devices)
        serials << device->serialNumber;
    named->setText(serials.join(QStringLiteral(", ")));
    body->addWidget(named);
    QPushButton *cancel = dialog->addCancelButton(texts.cancelButton());
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // Enter cancels, so a restart needs a deliberate click on the other button.
    dialog->setDefaultButton(cancel);
    QPushButton *confirm = dialog->addButton(texts.restartButton());
    confirm->setObjectName(QStringLiteral("okButton"));
    QObject::connect(confirm, &QPushButton::clicked, dialog, &OverlayDialog::accept);
    const QPointer<AppRoot> alive(&root);
    // The devices are copied into the handler, so the restart covers exactly those named in the
    // dialog even if the selection changes meanwhile.
    QObject::connect(dialog, &OverlayDialog::finished, dialog, [alive, devices](int result) {
        if (result != OverlayDialog::Accepted || !alive || alive->session().batch().isRunning())
            return;
        alive->session().batch().restart(devices, RestartKind::restart, {});
        showPanel(*alive);
    });
    dialog->open();
}

} // namespace

void installBatchActions(AppRoot &root)
{
    const QPointer<AppRoot> alive(&root);
    BatchController &batch = root.session().batch();
    // The captured pointer belongs to the lambda object, not to the coroutine frame, so it is read
    // only before the co_await. The keys and the prompt are locals and live on in the frame while
    // the user is asked.
    batch.setKeyGate([alive](DevicePtr device) -> QCoro::Task<bool> {
        if (!alive)
            co_return false;
        // Named first: GCC 12 mishandles temporaries inside a co_await expression.
        const DefaultKeys keys = alive->defaultKeys();
        const KeyPrompt prompt = alive->keyPrompt();
        co_return co_await ensureSecurityKey(std::move(device), keys, prompt);
    });
    MainScreen &screen = root.mainScreen();
    // The returned task is dropped on purpose: a QCoro task starts at once and runs to its end
    // without an owner.
    QObject::connect(&screen, &MainScreen::batchFirmwareRequested, &root,
                     [alive](const DeviceList &devices) { updateFirmware(alive, devices); });
    QObject::connect(&screen, &MainScreen::batchRestartRequested, &root,
                     [alive](const DeviceList &devices) {
                         if (alive)
                             restart(*alive, devices);
                     });
    // The tiles show what each device came to: a new version, or a device
    // waiting in its bootloader.
    QObject::connect(&batch, &BatchController::finished, &root,
                     [alive](const QList<BatchItem> &outcomes) {
                         if (!alive)
                             return;
                         DeviceListModel *model = alive->mainScreen().deviceList()->model();
                         for (const BatchItem &item : outcomes)
                             model->deviceChanged(item.device);
                     });
    // With a batch running this returns false and the question is put to the user. If they agree,
    // the inner function calls close() later, which brings the window back to this guard; it then
    // answers true as the batch no longer runs.
    root.window().setCloseGuard([alive] {
        if (!alive)
            return true;
        return mayLeaveDuringBatch(&alive->window(), alive->catalogue(), alive->session().batch(),
                                   [alive] {
                                       if (alive)
                                           alive->window().close();
                                   });
    });
}
