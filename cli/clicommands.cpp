#include "clicommands.h"

#include "clioutput.h"
#include "clisession.h"
#include "conflictcheck.h"
#include "deviceoutput.h"
#include "networkplan.h"
#include "outcometexts.h"
#include "searchaddressescommand.h"
#include "statewaiter.h"

#include <CLI/CLI.hpp>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <cstdio>

namespace {
// Every operation ends within seconds; this only guards against a hang.
constexpr std::chrono::minutes kOperationLimit{5};

QString q(const std::string &s)
{
    return QString::fromStdString(s);
}

// Sends an event to a controller and waits for its outcome; true when the
// state reached carries the success status. Callers name the send function
// before awaiting: GCC 12 destroys a lambda-converted temporary inside a
// co_await expression too early, which corrupted the heap.
template <typename Controller, typename State, typename Status>
QCoro::Task<bool> awaitOutcome(Controller &controller, void (Controller::*signal)(const State &),
                               Status success, Status failure, std::function<void()> send)
{
    StateWaiter waiter(controller, signal, std::function<bool(const State &)>([=](const State &s) {
                           return s.status == success || s.status == failure;
                       }));
    send();
    const auto state = co_await waiter.wait(kOperationLimit);
    co_return state && state->status == success;
}

QCoro::Task<bool> saveNetworkSettings(CliSession &session, DevicePtr device)
{
    NetworkSettingsController &controller = session.networkSettings();
    const std::function<void()> send = [&controller, device] {
        controller.open(device);
        controller.save(device);
    };
    co_return co_await awaitOutcome(controller, &NetworkSettingsController::stateChanged,
                                    NetworkSettingsStatus::updateSuccessful,
                                    NetworkSettingsStatus::updateFailed, send);
}

QCoro::Task<int> scanCommand(CliSession &session, CliOptions options)
{
    co_await session.openKeyStore();
    const DeviceList devices = co_await session.scan();
    const QString filter = q(options.filter);
    const DeviceList shown = filterDevices(devices, filter);
    if (options.json)
        printOut(QString::fromUtf8(QJsonDocument(devicesJson(shown)).toJson(QJsonDocument::Indented)));
    else if (options.csv)
        printOut(devicesCsv(shown));
    else
        printOut(devicesTable(shown));
    co_return kExitDone;
}

// Finds the device and reads its configuration and parameter structure, as
// opening its settings page does. Null with the exit code on failure.
QCoro::Task<std::pair<DevicePtr, int>> prepareDevice(CliSession &session, QString serial)
{
    co_await session.openKeyStore();
    DevicePtr device = co_await session.find(serial);
    if (!device) {
        printErr(QStringLiteral("device %1 not found").arg(serial));
        co_return std::pair{DevicePtr{}, kExitNotFound};
    }
    try {
        co_await session.repository().loadConfiguration(device);
    } catch (const std::exception &e) {
        printErr(QString::fromUtf8(e.what()));
    }
    if (!device->configuration) {
        printErr(QStringLiteral("%1: the network configuration could not be read")
                     .arg(deviceIdentity(*device)));
        co_return std::pair{DevicePtr{}, kExitRefused};
    }
    co_return std::pair{device, kExitDone};
}

// The key gate; an exit code when the operation must not start.
QCoro::Task<int> keyGate(CliSession &session, DevicePtr device)
{
    const bool passed = co_await session.passKeyGate(device);
    if (passed)
        co_return kExitDone;
    switch (session.keyProblem()) {
    case KeyProblem::invalid:
        printErr(session.catalogue().aesKeyCheckInvalidKey());
        co_return kExitUsage;
    case KeyProblem::unreadable:
        printErr(QStringLiteral("the key file cannot be read"));
        co_return kExitUsage;
    case KeyProblem::missing:
    case KeyProblem::none:
        break;
    }
    printErr(QStringLiteral("%1 needs its security key: give it with --key-file FILE or "
                            "--hex-key-file FILE, the environment variable KELVARION_KEY or "
                            "KELVARION_HEX_KEY, or type it at the prompt (without --no-prompt)")
                 .arg(deviceIdentity(*device)));
    co_return kExitKeyRequired;
}

int report(CliSession &session, Outcome outcome, const UdpDevice &device, bool success)
{
    printOut(outcomeText(outcome, device, session.catalogue()) + u'\n');
    return success ? kExitDone : kExitRefused;
}

QCoro::Task<int> infoCommand(CliSession &session, CliOptions options)
{
    const auto [device, code] = co_await prepareDevice(session, q(options.serial));
    if (!device)
        co_return code;
    printOut(options.json ? QString::fromUtf8(QJsonDocument(deviceInfoJson(*device)).toJson())
                          : deviceInfoText(*device));
    co_return kExitDone;
}

QCoro::Task<int> networkCommand(CliSession &session, CliOptions options)
{
    QStringList errors;
    const NetworkChanges changes = parseNetworkChanges(options.network, session.catalogue(), errors);
    if (!errors.isEmpty()) {
        printErr(errors.join(u'\n'));
        co_return kExitUsage;
    }
    // A new address is checked against every listed device, which takes a
    // full scan; finding the device alone may stop before the others answer.
    DeviceList listed;
    if (changes.ipAddress && !options.force)
        listed = co_await session.scan();
    const auto [device, code] = co_await prepareDevice(session, q(options.serial));
    if (!device)
        co_return code;
    if (!plannedAddressAccepted(listed, *device, changes.ipAddress, options.force))
        co_return kExitUsage;
    if (const int gate = co_await keyGate(session, device); gate != kExitDone)
        co_return gate;
    applyNetworkChanges(changes, *device->configuration);
    const bool ok = co_await saveNetworkSettings(session, device);
    co_return report(session, ok ? Outcome::networkUpdateSucceeded : Outcome::networkUpdateFailed,
                     *device, ok);
}

QCoro::Task<int> paramsCommand(CliSession &session, CliOptions options)
{
    const auto [device, code] = co_await prepareDevice(session, q(options.serial));
    if (!device)
        co_return code;
    const bool writing = !options.sets.empty() || !options.sendEmpty.empty();

    if (const int gate = co_await keyGate(session, device); gate != kExitDone)
        co_return gate;
    const bool loaded = co_await session.repository().loadSpecificValues(device);
    if (!loaded) {
        co_return report(session, Outcome::specificReadFailed, *device, false);
    }
    if (!writing) {
        printOut(options.json ? QString::fromUtf8(QJsonDocument(parametersJson(*device)).toJson())
                              : parametersTable(*device));
        co_return kExitDone;
    }

    QStringList errors;
    applyParameterChanges(options.sets, options.sendEmpty, *device, errors);
    if (!errors.isEmpty()) {
        printErr(errors.join(u'\n'));
        co_return kExitUsage;
    }
    // Reading the values lets go of a key that was not stored; ask again.
    if (const int gate = co_await keyGate(session, device); gate != kExitDone)
        co_return gate;
    SpecificSettingsController &controller = session.specificSettings();
    const std::function<void()> send = [&controller, device] { controller.save(device); };
    const bool ok = co_await awaitOutcome(controller, &SpecificSettingsController::stateChanged,
                                          SpecificSettingsStatus::updateSuccessful,
                                          SpecificSettingsStatus::updateFailed, send);
    co_return report(session, ok ? Outcome::specificUpdateSucceeded : Outcome::specificUpdateFailed,
                     *device, ok);
}

QCoro::Task<int> changeKeyCommand(CliSession &session, CliOptions options)
{
    const auto newKey = firstLine(q(options.file));
    if (!newKey) {
        printErr(QStringLiteral("cannot read the new key file %1").arg(q(options.file)));
        co_return kExitUsage;
    }
    if (!isValidKeyText(*newKey)) {
        printErr(session.catalogue().aesKeyCheckInvalidKey());
        co_return kExitUsage;
    }
    const auto [device, code] = co_await prepareDevice(session, q(options.serial));
    if (!device)
        co_return code;
    if (const int gate = co_await keyGate(session, device); gate != kExitDone)
        co_return gate;
    ChangeAesKeyController &controller = session.changeAesKey();
    const QString key = *newKey;
    const std::function<void()> send = [&controller, device, key] {
        controller.changeKey(device, key);
    };
    const bool ok = co_await awaitOutcome(controller, &ChangeAesKeyController::stateChanged,
                                          ChangeAesKeyStatus::updateSuccessful,
                                          ChangeAesKeyStatus::updateFailed, send);
    co_return report(session, ok ? Outcome::keyChangeSucceeded : Outcome::keyChangeFailed, *device,
                     ok);
}

QCoro::Task<int> restartCommand(CliSession &session, CliOptions options, bool factory)
{
    if (factory && !options.yes) {
        printErr(QStringLiteral("a factory reset erases the device's settings; confirm with --yes"));
        co_return kExitUsage;
    }
    const auto [device, code] = co_await prepareDevice(session, q(options.serial));
    if (!device)
        co_return code;
    if (const int gate = co_await keyGate(session, device); gate != kExitDone)
        co_return gate;
    if (factory) {
        ResetController &controller = session.reset();
        const std::function<void()> send = [&controller, device] {
            controller.selectDevice(device);
            controller.factoryReset(device);
        };
        const bool ok = co_await awaitOutcome(controller, &ResetController::stateChanged,
                                              ResetStatus::lastResetSuccessful,
                                              ResetStatus::lastResetFailed, send);
        co_return report(session, ok ? Outcome::resetSucceeded : Outcome::resetFailed, *device, ok);
    }
    RebootController &controller = session.reboot();
    const std::function<void()> send = [&controller, device] {
        controller.selectDevice(device);
        controller.restart(device);
    };
    const bool ok = co_await awaitOutcome(controller, &RebootController::stateChanged,
                                          RebootStatus::lastRebootSuccessful,
                                          RebootStatus::lastRebootFailed, send);
    co_return report(session, ok ? Outcome::rebootSucceeded : Outcome::rebootFailed, *device, ok);
}

QCoro::Task<int> firmwareCommand(CliSession &session, CliOptions options)
{
    const auto [device, code] = co_await prepareDevice(session, q(options.serial));
    if (!device)
        co_return code;
    if (const int gate = co_await keyGate(session, device); gate != kExitDone)
        co_return gate;
    FirmwareUploadController &upload = session.firmwareUpload(q(options.file));
    ProgressPrinter progress;
    QObject::connect(&upload, &FirmwareUploadController::stateChanged, &upload,
                     [&progress](const FirmwareUploadState &s) {
                         if (s.kind == FirmwareUploadStateKind::progress)
                             progress.show(s.progress);
                     });
    StateWaiter waiter(upload, &FirmwareUploadController::stateChanged,
                       std::function<bool(const FirmwareUploadState &)>([](const FirmwareUploadState &s) {
                           return s.kind == FirmwareUploadStateKind::done
                                  || s.kind == FirmwareUploadStateKind::failed;
                       }));
    upload.startUpload(device);
    const auto state = co_await waiter.wait(kOperationLimit);
    progress.finish();
    const bool ok = state && state->kind == FirmwareUploadStateKind::done;
    printOut((ok ? firmwareDoneText(*device, session.catalogue())
                 : firmwareFailedText(*device, session.catalogue()))
             + u'\n');
    co_return ok ? kExitDone : kExitRefused;
}

QCoro::Task<int> applyCommand(CliSession &session, CliOptions options)
{
    QStringList errors;
    const auto plan = readNetworkPlan(q(options.file), session.catalogue(), errors);
    if (!errors.isEmpty()) {
        printErr(errors.join(u'\n'));
        co_return kExitUsage;
    }
    if (options.dryRun) {
        printOut(describePlan(plan));
        co_return kExitDone;
    }
    co_await session.openKeyStore();
    const DeviceList devices = co_await session.scan();
    QList<QStringList> summary;
    bool anyFailed = false;
    for (const PlanRow &row : plan) {
        DevicePtr device;
        for (const auto &d : devices) {
            if (d->serialNumber == row.serial)
                device = d;
        }
        QString outcome;
        if (!device) {
            outcome = QStringLiteral("not found");
        } else {
            co_await session.repository().loadConfiguration(device);
            if (!device->configuration) {
                outcome = QStringLiteral("configuration not readable");
            } else if (!plannedAddressAccepted(devices, *device, row.changes.ipAddress,
                                               options.force)) {
                outcome = QStringLiteral("address in use");
            } else if (const int gate = co_await keyGate(session, device); gate != kExitDone) {
                outcome = QStringLiteral("key required");
            } else {
                applyNetworkChanges(row.changes, *device->configuration);
                const bool ok = co_await saveNetworkSettings(session, device);
                outcome = outcomeText(ok ? Outcome::networkUpdateSucceeded
                                         : Outcome::networkUpdateFailed,
                                      *device, session.catalogue());
                if (ok) {
                    summary.append({QString::number(row.line), row.serial, outcome});
                    continue;
                }
            }
        }
        anyFailed = true;
        summary.append({QString::number(row.line), row.serial, outcome});
    }
    printOut(table({QStringLiteral("ROW"), QStringLiteral("SERIAL"), QStringLiteral("OUTCOME")},
                   summary));
    co_return anyFailed ? kExitRefused : kExitDone;
}

int removalOutcome(const KeyStore &store)
{
    if (store.lastRemovalWritten())
        return kExitDone;
    printErr(QStringLiteral("the key store %1 could not be changed").arg(store.filePath()));
    return kExitRefused;
}

QCoro::Task<int> keysCommand(CliSession &session, CliOptions options)
{
    co_await session.openKeyStore();
    if (options.subcommand == "list") {
        for (const QString &serial : session.keyStore().storedSerialNumbers())
            printOut(serial + u'\n');
        co_return kExitDone;
    }
    if (options.subcommand == "forget") {
        session.keyStore().removeStoredKey(q(options.serial));
        co_return removalOutcome(session.keyStore());
    }
    if (!options.yes) {
        printErr(QStringLiteral("this removes every stored key; confirm with --yes"));
        co_return kExitUsage;
    }
    session.keyStore().clearStoredKeys();
    co_return removalOutcome(session.keyStore());
}

QCoro::Task<int> dispatch(CliSession &session, CliOptions options)
{
    try {
        if (!useAddressOptions(session, options.addresses))
            co_return kExitUsage;
        const std::string &c = options.command;
        if (c == "scan")
            co_return co_await scanCommand(session, options);
        if (c == "info")
            co_return co_await infoCommand(session, options);
        if (c == "network")
            co_return co_await networkCommand(session, options);
        if (c == "params")
            co_return co_await paramsCommand(session, options);
        if (c == "change-key")
            co_return co_await changeKeyCommand(session, options);
        if (c == "restart" || c == "factory-reset")
            co_return co_await restartCommand(session, options, c == "factory-reset");
        if (c == "firmware")
            co_return co_await firmwareCommand(session, options);
        if (c == "apply")
            co_return co_await applyCommand(session, options);
        if (c == "keys")
            co_return co_await keysCommand(session, options);
        if (c == "search-addresses")
            co_return searchAddressesCommand(session, options);
    } catch (const std::exception &e) {
        printErr(QString::fromUtf8(e.what()));
        co_return kExitRefused;
    }
    co_return kExitUsage;
}

void addKeyOptions(CLI::App *command, CliOptions &options)
{
    command->add_option("--key-file", options.keyFile, "File whose first line is the key as text");
    command->add_option("--hex-key-file", options.hexKeyFile,
                        "File whose first line is the key in hexadecimal digits");
    command->add_flag("--save-key", options.saveKey, "Remember the key in the key store");
    command->add_flag("--no-prompt", options.noPrompt, "Never ask for a key on the terminal");
}

CLI::App *deviceCommand(CLI::App &cli, CliOptions &options, const char *name,
                        const char *description, const char *examples)
{
    auto *command = cli.add_subcommand(name, description);
    command->add_option("SERIAL", options.serial, "Serial number of the device")->required();
    addKeyOptions(command, options);
    addAddressOption(command, options.addresses);
    command->footer(std::string("Examples:\n") + examples);
    command->callback([&options, name] { options.command = name; });
    return command;
}
} // namespace

void addCommands(CLI::App &cli, CliOptions &options)
{
    cli.add_flag("--verbose", options.verbose, "Write the diagnostic lines to standard error");

    auto *scan = cli.add_subcommand("scan", "Scan every interface and list the devices");
    auto *format = scan->add_option_group("format");
    format->add_flag("--json", options.json, "One JSON object per device");
    format->add_flag("--csv", options.csv, "The same columns as CSV");
    format->require_option(0, 1);
    scan->add_option("--filter", options.filter,
                     "Only devices whose type, serial number, version or reply address contain TEXT");
    addAddressOption(scan, options.addresses);
    scan->footer("Examples:\n  kelvarion-cli scan\n  kelvarion-cli scan --json --filter hub\n"
                 "  kelvarion-cli scan --address 198.19.5.0/24 --address 198.19.9.20");
    scan->callback([&options] { options.command = "scan"; });

    auto *info = deviceCommand(cli, options, "info", "Show what is known about one device",
                               "  kelvarion-cli info HUB3-000101 --json");
    info->add_flag("--json", options.json, "As JSON");

    auto *network = deviceCommand(
        cli, options, "network", "Change a device's network settings (only the fields given)",
        "  kelvarion-cli network HUB3-000101 --ip 198.18.0.50 --mask 255.255.0.0\n"
        "  kelvarion-cli network TILE-000202 --dhcp on --key-file key.txt");
    for (const char *field : {"ip", "mask", "gateway", "dns1", "dns2", "dhcp", "autoip",
                              "encryption", "dns-name"}) {
        const std::string name = std::string("--") + field;
        const bool onOff = std::string(field) == "dhcp" || std::string(field) == "autoip"
                           || std::string(field) == "encryption";
        auto *option = network->add_option_function<std::string>(
            name, [&options, field](const std::string &value) { options.network[field] = value; },
            onOff ? "on or off" : "new value");
        if (onOff)
            option->check(CLI::IsMember({"on", "off"}));
    }
    network->add_flag("--force", options.force,
                      "Save an address that another listed device already uses");

    auto *params = deviceCommand(
        cli, options, "params", "Read or change a device's own parameters",
        "  kelvarion-cli params HUB3-000101 --json\n"
        "  kelvarion-cli params HUB3-000101 --set 1=4 --set 5=\"Hall 3\" --key-file key.txt");
    params->add_flag("--json", options.json, "As JSON");
    params->add_option("--set", options.sets, "ID=VALUE, once per parameter");
    params->add_option("--send-empty", options.sendEmpty,
                       "Encrypted text parameters to send even though empty");

    auto *changeKey = deviceCommand(cli, options, "change-key", "Give a device a new security key",
                                    "  kelvarion-cli change-key HUB3-000101 --new-key-file new.txt "
                                    "--key-file old.txt");
    changeKey->add_option("--new-key-file", options.file, "File whose first line is the new key")
        ->required();

    deviceCommand(cli, options, "restart", "Restart a device",
                  "  kelvarion-cli restart SENSOR-000404");
    auto *reset = deviceCommand(cli, options, "factory-reset", "Restore a device's factory settings",
                                "  kelvarion-cli factory-reset TILE-000202 --yes");
    reset->add_flag("--yes", options.yes, "Confirm the reset");

    auto *firmware = deviceCommand(cli, options, "firmware", "Upload a firmware file",
                                   "  kelvarion-cli firmware HUB3-000101 update.orvu");
    firmware->add_option("FILE", options.file, "The firmware file (.efw or .orvu)")->required();

    auto *apply = cli.add_subcommand("apply", "Apply network settings to many devices from a CSV plan");
    apply->add_option("PLAN", options.file, "CSV file: serial plus any of ip, mask, gateway, dns1, "
                                            "dns2, dhcp, autoip, encryption, dns-name")
        ->required();
    apply->add_flag("--dry-run", options.dryRun, "Only check the plan and show what would change");
    apply->add_flag("--force", options.force,
                    "Save addresses that other listed devices already use");
    addKeyOptions(apply, options);
    addAddressOption(apply, options.addresses);
    apply->footer("Examples:\n  kelvarion-cli apply site.csv --dry-run\n  kelvarion-cli apply site.csv");
    apply->callback([&options] { options.command = "apply"; });

    auto *keys = cli.add_subcommand("keys", "The stored security keys");
    keys->require_subcommand(1);
    keys->add_subcommand("list", "Serial numbers with a stored key")->callback([&options] {
        options.command = "keys";
        options.subcommand = "list";
    });
    auto *forget = keys->add_subcommand("forget", "Forget one device's key");
    forget->add_option("SERIAL", options.serial)->required();
    forget->callback([&options] {
        options.command = "keys";
        options.subcommand = "forget";
    });
    auto *clear = keys->add_subcommand("clear", "Forget every stored key");
    clear->add_flag("--yes", options.yes, "Confirm");
    clear->callback([&options] {
        options.command = "keys";
        options.subcommand = "clear";
    });
    keys->footer("Examples:\n  kelvarion-cli keys list\n  kelvarion-cli keys clear --yes");

    addSearchAddressesCommand(cli, options);
}

int runCommand(QCoreApplication &app, const CliOptions &options)
{
    CliSession session(options.verbose,
                       KeySources{q(options.keyFile), q(options.hexKeyFile), options.saveKey,
                                  options.noPrompt});
    int exitCode = kExitUsage;
    // Started from inside the event loop: a command that ends before its
    // first wait must still find a loop to quit.
    QTimer::singleShot(0, &app, [&] {
        QCoro::connect(dispatch(session, options), &app, [&exitCode](int code) {
            exitCode = code;
            QCoreApplication::quit();
        });
    });
    app.exec();
    return exitCode;
}
