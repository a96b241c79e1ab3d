// A device's configuration kept in a file, and given back from one.
#include "clioutput.h"
#include "commandsteps.h"
#include "configurationbackup.h"
#include "conflictcheck.h"
#include "networkplan.h"
#include "parameterchanges.h"
#include "restoreplan.h"
#include "searchaddressescommand.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace {
// Reads what a backup holds: the configuration and structure (as opening
// the settings page does), then, behind the key gate, the values.
QCoro::Task<int> readWhole(CliSession &session, DevicePtr device)
{
    // Every step hands back an exit code, and the first one that is not kExitDone becomes the
    // result, so a caller that gets kExitDone holds a device read to the end.
    if (const int read = co_await readConfiguration(session, device); read != kExitDone)
        co_return read;
    if (const int gate = co_await keyGate(session, device); gate != kExitDone)
        co_return gate;
    // A device without parameters has no values to ask for; it counts as read whole once the gate
    // is passed.
    if (!device->parameters.isEmpty()) {
        const bool loaded =
            co_await session.repository().loadSpecificValues(device) == DeviceRead::read;
        if (!loaded)
            co_return report(session, Outcome::specificReadFailed, *device, false);
    }
    co_return kExitDone;
}

// Whole or not at all: a backup cut short by a full disk is worse than none.
bool writeBackup(CliSession &session, const UdpDevice &device, const QString &path)
{
    const ConfigurationBackup backup =
        backupOf(device, QCoreApplication::applicationVersion(), QDateTime::currentDateTime());
    const QByteArray document = backupDocument(backup);
    // Without a path the document alone goes to the output: the line saying it was written is left
    // out, so what a pipe receives is still valid JSON.
    if (path.isEmpty()) {
        printOut(QString::fromUtf8(document));
        return true;
    }
    // QSaveFile writes to a temporary file and puts it in place of the target only in commit().
    // When opening fails or fewer bytes are written than the document has, the chain stops before
    // commit(), the temporary file is dropped and an earlier backup at this path stays as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(document) != document.size()
        || !file.commit()) {
        printErr(session.texts().backupNotWritten(path, file.errorString()));
        return false;
    }
    if (!session.quiet())
        printOut(session.texts().backupWritten(device, path) + u'\n');
    return true;
}

// Two forms in one command: one device to a file or the standard output, or every listed device to
// a folder. The public fields are bound to the parser's options by addBackupCommands and are
// filled before run looks at them.
class BackupCommand : public CliCommand
{
public:
    std::string serial;
    std::string output;
    std::string folder;
    bool all = false;
    double timeout = 0;

    QCoro::Task<int> run(CliSession &session) override
    {
        // The first comparison is true when --all and a serial number are both given or both left
        // out, and either is refused. The rest ties -d to --all in both directions and keeps -o
        // for the single device, since one file cannot take several backups.
        if (all == !serial.empty() || (all && folder.empty()) || (!all && !folder.empty())
            || (all && !output.empty())) {
            printErr(session.texts().backupUsage());
            co_return kExitUsage;
        }
        // The option counts in seconds and may have a fraction: 1.5 becomes 1500 milliseconds. It
        // is set ahead of both branches because each of them goes on to look for devices.
        session.setScanQuietTime(std::chrono::milliseconds(qint64(timeout * 1000)));
        if (!all) {
            // A null device means the search has failed, and the code beside it is the exit code
            // to pass on.
            const auto [device, code] = co_await findDevice(session, q(serial));
            if (!device)
                co_return code;
            if (const int read = co_await readWhole(session, device); read != kExitDone)
                co_return read;
            co_return writeBackup(session, *device, q(output)) ? kExitDone : kExitRefused;
        }

        // mkpath creates missing parent folders too and succeeds when the folder is already there,
        // so a repeated run into the same folder passes. It comes before the scan, so an unusable
        // folder is reported without any device being read.
        if (!QDir().mkpath(q(folder))) {
            // mkpath gives back only true or false, so there is no system reason to add to the
            // message.
            printErr(session.texts().backupNotWritten(q(folder), QString()));
            co_return kExitRefused;
        }
        co_await session.openKeyStore();
        const DeviceList listed = co_await session.scan();
        // Counts devices, not steps. If the scan lists nothing the loop does not run, the summary
        // says 0 and 0, and the command ends with kExitDone.
        int failed = 0;
        // One after the other: a nightly job has the time, and a device that
        // asks for its key is asked about alone.
        for (const DevicePtr &device : listed) {
            const QString path =
                QDir(q(folder)).filePath(backupFileName(device->deviceType, device->serialNumber));
            // The values must be read before the file is written: a device that fails in readWhole
            // leaves the file of an earlier run untouched. A failure is only counted here, and the
            // loop goes on to the next device.
            const bool ok = co_await readWhole(session, device) == kExitDone
                            && writeBackup(session, *device, path);
            if (!ok) {
                ++failed;
                printErr(session.texts().backupFailed(*device));
            }
        }
        // A quiet run still prints the summary when something failed. With 12 devices listed and 2
        // failed it is given 10 and 2, and the exit code is kExitRefused although 10 files were
        // written.
        if (!session.quiet() || failed > 0)
            printOut(session.texts().backupSummary(int(listed.size()) - failed, failed) + u'\n');
        co_return failed == 0 ? kExitDone : kExitRefused;
    }
};

// The stored type decides, not the content: a bool true gives on, while the text true comes out in
// quotes. In the same way the number 5 stays bare and the text 5 is quoted, so the two can be told
// apart in the listing.
QString valueText(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<bool>())
        return value.toBool() ? u"on"_s : u"off"_s;
    if (value.metaType() == QMetaType::fromType<QString>())
        return u'"' + displayText(value.toString()) + u'"';
    return displayText(value.toString());
}

// Copies every setting of the backup, whether or not it differs from the device's, so that
// reachProblems judges the addresses as a complete set. What is written comes from the plan, not
// from here.
NetworkChanges changesTo(const NetworkConfiguration &kept)
{
    NetworkChanges changes;
    changes.ipAddress = kept.ipAddress;
    changes.subnetMask = kept.subnetMask;
    changes.defaultGateway = kept.defaultGateway;
    changes.preferredDNS = kept.preferredDNS;
    changes.alternativeDNS = kept.alternativeDNS;
    changes.dhcp = kept.dhcp;
    changes.autoIp = kept.autoIp;
    changes.networkEncryption = kept.networkEncryption;
    changes.dnsName = kept.dnsName;
    return changes;
}

// Builds the listing in a fixed order: network settings, parameters, then what is skipped. Each
// line is indented by two spaces and ends with a line break, so a caller can append its closing
// sentence directly; a plan with none of the three gives an empty text.
QString planText(const RestorePlan &plan, const CliTexts &texts)
{
    QString text;
    for (const NetworkSettingChange &change : plan.networkChanges) {
        // Addresses as they are written everywhere else; only the name quoted.
        const bool quoted = change.setting == NetworkSetting::dnsName;
        // A string other than the name comes out bare, while other types still go through
        // valueText: a bool that changes from false to true reads off -> on.
        const auto shown = [quoted](const QVariant &v) {
            return quoted ? valueText(v) : v.metaType() == QMetaType::fromType<QString>()
                                               ? v.toString()
                                               : valueText(v);
        };
        // All three texts go into one arg call, which fills the places in a single pass. With
        // chained calls a %2 standing inside a value would be taken for a place and replaced.
        text += u"  %1: %2 -> %3\n"_s.arg(networkSettingName(change.setting), shown(change.current),
                                          shown(change.planned));
    }
    for (const ParameterChange &change : plan.parameterChanges) {
        const QString name = u"%1 (%2)"_s.arg(change.id).arg(displayText(change.name));
        // For a secret neither the current nor the planned value is printed, only that one was
        // given; this holds for the dry run and the real one.
        if (change.secret)
            text += u"  %1: %2\n"_s.arg(name, texts.restoreSecretGiven());
        else
            text += u"  %1: %2 -> %3\n"_s.arg(name, valueText(change.current), valueText(change.planned));
    }
    for (const SkippedParameter &skipped : plan.skipped)
        text += u"  "_s + texts.restoreSkipped(skipped) + u'\n';
    return text;
}

// Works in three steps that build on each other: check fills m_backup and m_options from the files
// alone, checkDevice compares the device's type with the backup's, and operate plans, shows and
// writes the difference. The last two rely on check having succeeded.
class RestoreCommand : public DeviceCommand
{
public:
    std::string file;
    bool dryRun = false;
    bool skipNetwork = false;
    bool force = false;
    // Only the ids stand on the command line. The values are typed in operate, so they do not end
    // up in the shell's history.
    std::vector<int> secrets;
    std::vector<std::string> secretFiles;

protected:
    // The whole file is read and checked before the device is looked for.
    int check(CliSession &session) override
    {
        try {
            m_backup = loadBackupFile(q(file));
        } catch (const BackupFileError &e) {
            printErr(session.texts().backupRefused(QString::fromUtf8(e.what())));
            return kExitUsage;
        }
        // Problems are gathered and printed together, so one run names every wrong id and not just
        // the first. readSecretFiles adds its own to the same list.
        QStringList errors;
        m_options.secrets = readSecretFiles(secretFiles, session.texts(), errors);
        m_options.skipNetwork = skipNetwork;
        for (const auto &[id, value] : std::as_const(m_options.secrets)) {
            if (!isSecretOfBackup(id))
                errors << session.texts().notEncrypted(u"--secret-file"_s, id);
        }
        // These ids have no value yet, so they are only checked here and are not put into
        // m_options.
        for (int id : secrets) {
            if (!isSecretOfBackup(id))
                errors << session.texts().notEncrypted(u"--secret"_s, id);
        }
        if (errors.isEmpty())
            return kExitDone;
        printErr(errors.join(u'\n'));
        return kExitUsage;
    }

    // An empty result lets the command go on; a value ends it with that exit code. With --force
    // the two types are not held against each other at all.
    std::optional<int> checkDevice(CliSession &session, const UdpDevice &device) override
    {
        if (m_backup.deviceType == device.deviceType || force)
            return std::nullopt;
        printErr(session.texts().restoreOtherType(device, m_backup.deviceType));
        return kExitUsage;
    }

    QCoro::Task<int> operate(CliSession &session, DevicePtr device) override
    {
        if (!device->parameters.isEmpty()) {
            const bool loaded =
            co_await session.repository().loadSpecificValues(device) == DeviceRead::read;
            if (!loaded)
                co_return report(session, Outcome::specificReadFailed, *device, false);
        }
        // Typed only now: the device decides which ids are there to ask for.
        RestoreOptions options = m_options;
        // Typed values go into the local copy of the options; m_options keeps only those read from
        // files.
        for (int id : secrets) {
            const DeviceConfigurationParameter *p = device->parameters.find(id);
            // An id the backup has but this device lacks is passed over without a question, and a
            // dry run asks for none.
            if (!p || dryRun)
                continue;
            // Where prompting is not allowed, the empty LineRead leads to the message about the
            // missing terminal below, so an unattended run ends and does not wait for input.
            const LineRead typed = session.promptAllowed()
                                       ? readHiddenLine(session.texts().secretPrompt(p->name, id, *device))
                                       : LineRead{};
            // A line over the limit is refused outright, so a shortened secret is never sent to
            // the device.
            if (typed.tooLong) {
                printErr(session.texts().typedKeyTooLong());
                co_return kExitUsage;
            }
            if (!typed.line) {
                printErr(session.texts().noTerminalForSecret(id));
                co_return kExitUsage;
            }
            options.secrets.append({id, *typed.line});
        }
        // On a dry run a secret asked for counts as given, unseen.
        if (dryRun) {
            // The null value goes no further than the plan: planText prints no secret's value, and
            // a dry run returns before the controller is called.
            for (int id : secrets)
                options.secrets.append({id, QString()});
        }
        RestorePlan plan = planRestore(*device, m_backup, options);
        plan.file = QFileInfo(q(file)).absoluteFilePath();
        const QString listing = planText(plan, session.texts());
        // The listing is printed here as well, because parameters that were skipped would
        // otherwise go unmentioned.
        if (plan.changesNothing()) {
            printOut(listing + session.texts().restoreUnchanged(*device) + u'\n');
            co_return kExitDone;
        }
        printOut(session.texts().restorePlanned(*device) + u'\n' + listing);
        // The dry run ends ahead of the reach check, the second scan and the key gate, which are
        // there for the write that follows them.
        if (dryRun) {
            printOut(session.texts().restoreDryRun() + u'\n');
            co_return kExitDone;
        }

        if (plan.network) {
            // The configuration is dereferenced here, so it must have been read before operate
            // runs. Refused problems end the command; overridden ones are printed and the restore
            // goes on.
            const ReachProblems problems = reachProblems(
                *device->configuration, changesTo(m_backup.network), force, u"network."_s,
                session.catalogue());
            if (!problems.refused.isEmpty()) {
                printErr(problems.refused.join(u'\n'));
                co_return kExitUsage;
            }
            for (const QString &line : problems.overridden)
                printErr(line);
            // The scan is worth its time only when the address changes: a device that keeps its
            // own address takes nobody else's. With --force the answer would not count, so the
            // scan is left out.
            if (plan.network->ipAddress != device->configuration->ipAddress && !force) {
                const DeviceList listed = co_await session.scan();
                if (!plannedAddressAccepted(listed, *device, plan.network->ipAddress, force,
                                            session.texts()))
                    co_return kExitUsage;
            }
        }
        // Reading the values lets go of a key that was not stored; ask again.
        if (const int gate = co_await keyGate(session, device); gate != kExitDone)
            co_return gate;

        RestoreController &controller = session.core().restore();
        // The waiter has to exist before restore is called, or a state that changes during the
        // call could be missed. A state without a status, or with a pending one, does not end the
        // wait.
        StateWaiter waiter(controller, &RestoreController::stateChanged,
                           std::function<bool(const RestoreState &)>([](const RestoreState &s) {
                               return s.status && *s.status != RestoreStatus::pending;
                           }));
        controller.restore(device, plan);
        const auto state = co_await waiter.wait(kOperationLimit);
        // No state within kOperationLimit counts as failed, so a device that stops answering
        // cannot be reported as restored.
        const RestoreStatus status =
            state && state->status ? *state->status : RestoreStatus::failed;
        if (status == RestoreStatus::restored) {
            if (!session.quiet())
                printOut(session.texts().restoreDone(*device) + u'\n');
            co_return kExitDone;
        }
        // Printed in a quiet run too. A partial restore has its own wording but shares the exit
        // code kExitRefused with a complete failure.
        printOut(session.texts().restoreFailed(*device, status == RestoreStatus::partlyRestored)
                 + u'\n');
        co_return kExitRefused;
    }

private:
    // False both for an id the backup does not hold and for one it holds as a plain value, so
    // check gives the same message for either.
    bool isSecretOfBackup(int id) const
    {
        for (const BackupParameter &p : m_backup.parameters) {
            if (p.id == id)
                return p.secret;
        }
        return false;
    }

    ConfigurationBackup m_backup;
    RestoreOptions m_options;
};
} // namespace

void addBackupCommands(CommandLine &line)
{
    auto backup = std::make_unique<BackupCommand>();
    // The reference is taken before the pointer is moved away. The object itself stays where it is
    // on the heap, so the options bound below write into the command that the command line now
    // owns.
    BackupCommand &b = *backup;
    CLI::App *sub = line.add(
        std::move(backup), "backup",
        "Save a device's network settings and parameters to a JSON file (never a key, never an "
        "encrypted value)",
        "  kelvarion-cli backup HUB3-000101 -o hub3.json\n"
        "  kelvarion-cli backup --all -d /var/backups/kelvarion --key-file key.txt");
    // Not marked as required, because --all goes without it; run refuses the wrong combinations.
    sub->add_option("SERIAL", b.serial, "Serial number of the device (any letter case)");
    sub->add_option("-o,--output", b.output,
                    "The file to write (replaced whole); standard output without it")
        ->type_name("FILE");
    sub->add_flag("--all", b.all, "Every listed device, one file each: TYPE-SERIAL.json");
    sub->add_option("-d,--directory", b.folder, "The folder for --all")->type_name("DIR");
    addAddressOption(sub, line.common.addresses);
    addTimeoutOption(sub, b.timeout);

    auto restore = std::make_unique<RestoreCommand>();
    RestoreCommand &r = *restore;
    CLI::App *restoreCommand = addDeviceCommand(
        line, std::move(restore), "restore",
        "Give a device the configuration of a backup: shows what differs, writes only that",
        "  kelvarion-cli restore HUB3-000101 hub3.json --dry-run\n"
        "  kelvarion-cli restore HUB3-000109 hub3.json --skip-network --secret-file 6=wlan.txt");
    restoreCommand->add_option("FILE", r.file, "The backup file")->required();
    restoreCommand->add_flag("--dry-run", r.dryRun, "Show what would change; send no write");
    restoreCommand->add_flag("--skip-network", r.skipNetwork,
                             "Leave the device's network settings as they are");
    // One flag lifts checks in two places: the device type in checkDevice, and the gateway and
    // address checks in operate.
    restoreCommand->add_flag("--force", r.force,
                             "Restore a backup of another device type, an address another listed "
                             "device uses, or a gateway outside the subnet");
    restoreCommand->add_option("--secret", r.secrets,
                               "Encrypted parameter ID whose value is asked on the terminal, "
                               "without echo");
    restoreCommand->add_option("--secret-file", r.secretFiles,
                               "ID=FILE: an encrypted parameter's value from the file's first line");
}
