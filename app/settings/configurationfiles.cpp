/*
 * Saves a device's configuration to a JSON file and restores it from one, in two coroutines built
 * on the same helpers. Saving picks the file, passes the key gate, reads the device and writes;
 * restoring loads the file first, then passes the gate, reads, plans, asks and hands the plan to
 * the restore controller. Root and page are guarded pointers because either can be destroyed while
 * a coroutine waits, so they are tested again after a wait before they are used. The current
 * picker and the open question live in function-local statics, which the setter and the getter
 * outside the namespace reach.
 */
#include "configurationfiles.h"

#include "approot.h"
#include "bannerqueue.h"
#include "configurationbackup.h"
#include "devicepage.h"
#include "devicerepository.h"
#include "dialogresult.h"
#include "keygate.h"
#include "messagecatalogue.h"
#include "networkrules.h"
#include "operationfeedback.h"
#include "outcometexts.h"
#include "overlaydialog.h"
#include "progressdialog.h"
#include "restorecontroller.h"
#include "restoreplan.h"
#include "session.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// The picker used unless another is set. The suggested name is taken by value, so it lives in the
// coroutine's own frame.
QCoro::Task<std::optional<QString>> pickWithDialog(QWidget *parent, bool save, QString suggested)
{
    auto *dialog = new QFileDialog(parent);
    dialog->setObjectName(u"backupFileDialog"_s);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // A save may name a file that does not exist yet; a restore can only choose one that does.
    dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // Applies when the typed name has no suffix: "kitchen" is returned as "kitchen.json".
    dialog->setDefaultSuffix(u"json"_s);
    dialog->setNameFilters({u"*.json"_s, u"*"_s});
    if (!suggested.isEmpty())
        dialog->selectFile(suggested);
    co_return co_await chosenFile(dialog);
}

// Returned by reference so that setBackupFilePicker can assign through it; built at the first
// call.
BackupFilePicker &picker()
{
    static BackupFilePicker current = pickWithDialog;
    return current;
}

// The guarded pointer turns null by itself when the dialog is deleted, so no code has to reset it.
QPointer<OverlayDialog> &restoreQuestion()
{
    static QPointer<OverlayDialog> open;
    return open;
}

// Keys and prompt are copied out before the wait and root is not touched after it. True therefore
// says nothing about root or page: callers test both again.
QCoro::Task<bool> passGate(QPointer<AppRoot> root, DevicePtr device)
{
    if (!root)
        co_return false;
    const DefaultKeys keys = root->defaultKeys();
    const KeyPrompt prompt = root->keyPrompt();
    co_return co_await ensureSecurityKey(std::move(device), keys, prompt);
}

// Without a feedback object the message is dropped. The serial number ties the banner to its
// device, which lets a page showing another device hold it back.
void banner(AppRoot &root, BannerIcon icon, const QString &text, const UdpDevice &device)
{
    if (OperationFeedback *feedback = root.feedback())
        feedback->showBanner(icon, text, device.serialNumber);
}

// The configuration, the structure and the values, as a backup and a
// restore both need them; false after a banner said what failed. A device
// that protects its reads is asked its key here, as the page's own read does.
QCoro::Task<bool> readWhole(QPointer<AppRoot> root, DevicePtr device)
{
    // Root must be alive on entry. The reference is used again after the first wait, but only once
    // root has been tested.
    DeviceRepository &repository = root->session().repository();
    DeviceRead read = co_await repository.loadConfiguration(device, root->keyPrompt());
    if (!root)
        co_return false;
    bool specific = false;
    // The values are read only after the configuration succeeded and only if the device has
    // parameters; otherwise the first result stands. The flag remembers which of the two reads the
    // result belongs to.
    if (read == DeviceRead::read && !device->parameters.isEmpty()) {
        specific = true;
        read = co_await repository.loadSpecificValues(device);
        if (!root)
            co_return false;
    }
    if (read == DeviceRead::read)
        co_return true;
    // A failed read closes the caller's progress dialog here; after a successful one it is still
    // open.
    root->progressDialog().close();
    // The failed step gives the general outcome, and a key problem overrides it: a values read
    // that ends in keyRefused is reported as keyIgnored, not as specificReadFailed.
    Outcome outcome = specific ? Outcome::specificReadFailed : Outcome::networkReadFailed;
    if (read == DeviceRead::keyNeeded)
        outcome = Outcome::readNeedsKey;
    else if (read == DeviceRead::keyRefused)
        outcome = Outcome::keyIgnored;
    banner(*root, BannerIcon::warning, outcomeText(outcome, *device, root->catalogue()), *device);
    co_return false;
}

QString valueText(const QVariant &value)
{
    // Tests the exact type, so a bool true becomes "on" while an integer 1 stays "1".
    if (value.metaType() == QMetaType::fromType<bool>())
        return value.toBool() ? u"on"_s : u"off"_s;
    return value.toString();
}

QStringList planLines(const RestorePlan &plan, const UdpDevice &device,
                      const MessageCatalogue &catalogue)
{
    QStringList lines;
    if (plan.otherDeviceType)
        lines << catalogue.restoreOtherType(plan.backupDeviceType);
    for (const NetworkSettingChange &change : plan.networkChanges) {
        // The three texts are filled in by one call, so a "%2" inside a value is not taken for a
        // placeholder.
        lines << u"%1: %2 \u2192 %3"_s.arg(networkSettingName(change.setting),
                                           valueText(change.current), valueText(change.planned));
    }
    for (const ParameterChange &change : plan.parameterChanges) {
        lines << u"%1: %2 \u2192 %3"_s.arg(change.name, valueText(change.current),
                                           valueText(change.planned));
    }
    for (const SkippedParameter &skipped : plan.skipped) {
        // A skipped parameter without a name is listed by its number: id 42 appears as "42".
        const QString name = skipped.name.isEmpty() ? QString::number(skipped.id) : skipped.name;
        lines << (skipped.reason == SkipReason::secretNotGiven ? catalogue.restoreSecretSkipped(name)
                                                               : catalogue.restoreSkipped(name));
    }
    // The restore refuses a plan with a non-overridable problem before it builds this list, so the
    // reasons added here are warnings the user may accept.
    if (plan.network) {
        for (const NetworkProblem &p :
             networkSettingsProblems(*device.configuration, *plan.network, catalogue))
            lines << p.reason;
    }
    return lines;
}
} // namespace

void setBackupFilePicker(BackupFilePicker replacement)
{
    // An empty function brings the file dialog back, so the stored picker can always be called.
    picker() = replacement ? std::move(replacement) : BackupFilePicker(pickWithDialog);
}

OverlayDialog *openRestoreQuestion()
{
    return restoreQuestion();
}

QCoro::Task<> saveConfigurationFile(QPointer<AppRoot> root, QPointer<DevicePage> page,
                                    DevicePtr device)
{
    if (!root || !page)
        co_return;
    // A copy, because the picker may be replaced while this one waits, and a lambda coroutine
    // needs its captures alive until it ends.
    const BackupFilePicker pick = picker();
    const std::optional<QString> path =
        co_await pick(page, true, backupFileName(device->deviceType, device->serialNumber));
    // The order matters: a cancelled choice ends before the key is asked for, and root and page
    // are tested after the picker's wait and again after the gate's.
    if (!path || !root || !page || !co_await passGate(root, device) || !root || !page)
        co_return;
    root->progressDialog().show(page, root->catalogue().pleaseWait());
    // True is returned only with root alive, and the page is not used from here on, so neither
    // needs another test.
    if (!co_await readWhole(root, device))
        co_return;
    root->progressDialog().close();

    const QByteArray document = backupDocument(
        backupOf(*device, QCoreApplication::applicationVersion(), QDateTime::currentDateTime()));
    QSaveFile file(*path);
    // QSaveFile writes to a temporary file and replaces the target only in commit(). A failed open
    // or a short write skips the commit, so a backup already at that path stays as it was.
    const bool written = file.open(QIODevice::WriteOnly)
                         && file.write(document) == document.size() && file.commit();
    const QString identity = deviceIdentity(*device);
    const QString shown = QDir::toNativeSeparators(*path);
    if (written) {
        banner(*root, BannerIcon::success, root->catalogue().configurationSaved(identity, shown),
               *device);
    } else {
        banner(*root, BannerIcon::warning,
               root->catalogue().configurationNotSaved(identity, shown, file.errorString()),
               *device);
    }
}

QCoro::Task<> restoreConfigurationFile(QPointer<AppRoot> root, QPointer<DevicePage> page,
                                       DevicePtr device)
{
    if (!root || !page)
        co_return;
    const BackupFilePicker pick = picker();
    const std::optional<QString> path = co_await pick(page, false, QString());
    if (!path || !root || !page)
        co_return;
    ConfigurationBackup backup;
    // The file is loaded before the key gate, so a refused file costs the user no key prompt and
    // the device no read.
    try {
        backup = loadBackupFile(*path);
    } catch (const BackupFileError &e) {
        banner(*root, BannerIcon::warning,
               root->catalogue().backupFileRefused(QString::fromUtf8(e.what())), *device);
        co_return;
    }
    if (!co_await passGate(root, device) || !root || !page)
        co_return;
    root->progressDialog().show(page, root->catalogue().pleaseWait());
    if (!co_await readWhole(root, device) || !page)
        co_return;
    root->progressDialog().close();

    // Encrypted values cannot come from a backup and are not asked for
    // here: the parameters page takes them.
    RestorePlan plan = planRestore(*device, backup, RestoreOptions{});
    plan.file = QFileInfo(*path).absoluteFilePath();
    const MessageCatalogue &catalogue = root->catalogue();
    // With nothing to write there is no question to ask; the banner reports success.
    if (plan.changesNothing()) {
        banner(*root, BannerIcon::success, catalogue.restoreUnchanged(deviceIdentity(*device)),
               *device);
        co_return;
    }
    if (plan.network) {
        for (const NetworkProblem &p :
             networkSettingsProblems(*device->configuration, *plan.network, catalogue)) {
            // What would cut the device off is not written from a file
            // either; the network page says why field by field.
            if (!p.overridable) {
                banner(*root, BannerIcon::warning, catalogue.backupFileRefused(p.reason), *device);
                co_return;
            }
        }
    }

    auto *dialog = new OverlayDialog(page, OverlayDialog::OutsideClick::closes);
    dialog->setObjectName(u"restoreQuestion"_s);
    dialog->setTitle(catalogue.restoreQuestion(deviceIdentity(*device)));
    auto *column = new QVBoxLayout(dialog->body());
    column->setContentsMargins(0, 0, 0, 0);
    auto *list = new QLabel(planLines(plan, *device, catalogue).join(u'\n'), dialog->body());
    list->setObjectName(u"restoreChanges"_s);
    // Names and values as the device and the file gave them: never markup.
    list->setTextFormat(Qt::PlainText);
    list->setWordWrap(true);
    list->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(list);
    QPushButton *cancel = dialog->addCancelButton(catalogue.cancelButton());
    cancel->setObjectName(u"cancelButton"_s);
    // Enter cancels, so a slip writes nothing to the device.
    dialog->setDefaultButton(cancel);
    QPushButton *restore = dialog->addButton(catalogue.restoreButton());
    restore->setObjectName(u"restoreButton"_s);
    QObject::connect(restore, &QPushButton::clicked, dialog, &OverlayDialog::accept);
    // Set before the dialog opens, so openRestoreQuestion() finds it as soon as it is visible.
    restoreQuestion() = dialog;
    dialog->open();
    const int answer = co_await dialogResult(dialog);
    // Only an accepted dialog goes on. The plan waits in the coroutine's frame and is the one
    // whose lines the user saw.
    if (answer != OverlayDialog::Accepted || !root || !page)
        co_return;
    // Reading the values let go of a key that is not stored.
    if (!co_await passGate(root, device) || !root || !page)
        co_return;
    // The restore is started, not awaited: this coroutine ends with the progress dialog still
    // showing.
    root->progressDialog().show(page, catalogue.pleaseWait());
    root->session().restore().restore(device, plan);
}
