/*
 * Runs the steps a command on one device goes through and turns their results into messages and
 * exit codes. DeviceCommand::run drives them: argument check, search, configuration read, device
 * check, key gate, then the command's own operate; a step that fails ends the run with its code.
 * Helpers beside it register shared command-line options and save network settings through a
 * controller. The coroutines hold the CliSession by reference, so it has to outlive them.
 */
#include "commandsteps.h"

#include "clioutput.h"
#include "firmwareupdate.h"
#include "protocolerror.h"
#include "searchaddressescommand.h"
#include "socketerror.h"

// `serial` is taken by value so that the coroutine owns it across its suspensions. A null device
// comes with kExitNotFound, its message already printed; callers test the pointer.
QCoro::Task<std::pair<DevicePtr, int>> findDevice(CliSession &session, QString serial)
{
    co_await session.openKeyStore();
    DevicePtr device = co_await session.find(serial);
    if (!device) {
        printErr(session.texts().deviceNotFound(serial));
        co_return std::pair{DevicePtr{}, kExitNotFound};
    }
    co_return std::pair{device, kExitDone};
}

namespace {
// Why no key could be had, and the exit code that goes with it.
int keyUnavailable(CliSession &session, const UdpDevice &device)
{
    // Call this straight after a failed read or key gate, since it reports the problem the session
    // holds at that moment.
    switch (session.keyProblem()) {
    case KeyProblem::invalid:
        // The window's words first, then the rule that was broken.
        printErr(session.catalogue().aesKeyCheckInvalidKey() + u' ' + session.keyProblemText());
        return kExitUsage;
    case KeyProblem::unreadable:
        printErr(session.keyProblemText());
        return kExitUsage;
    case KeyProblem::missing:
    case KeyProblem::none:
        break;
    }
    printErr(session.texts().keyRequired(device));
    return kExitKeyRequired;
}
} // namespace

QCoro::Task<int> readConfiguration(CliSession &session, DevicePtr device)
{
    // Starting from failed lets an exception take the same way out as a reported failure: its text
    // is printed first, then the general message below.
    DeviceRead read = DeviceRead::failed;
    try {
        read = co_await session.readConfiguration(device);
    } catch (const ProtocolError &e) {
        printErr(displayText(QString::fromUtf8(e.what())));
    } catch (const SocketError &e) {
        printErr(displayText(QString::fromUtf8(e.what())));
    }
    switch (read) {
    case DeviceRead::read:
        co_return kExitDone;
    case DeviceRead::keyNeeded:
        co_return keyUnavailable(session, *device);
    case DeviceRead::keyRefused:
        printErr(session.texts().keyIgnored(*device));
        co_return kExitRefused;
    case DeviceRead::failed:
        break;
    }
    printErr(session.texts().configurationUnreadable(*device));
    co_return kExitRefused;
}

QCoro::Task<int> keyGate(CliSession &session, DevicePtr device)
{
    const bool passed = co_await session.passKeyGate(device);
    if (passed)
        co_return kExitDone;
    co_return keyUnavailable(session, *device);
}

int report(CliSession &session, Outcome outcome, const UdpDevice &device, bool success)
{
    // Quiet mode drops successes only; a failure is still printed.
    if (!success || !session.quiet())
        printOut(session.texts().outcomeLine(outcome, device) + u'\n');
    return success ? kExitDone : kExitRefused;
}

int DeviceCommand::check(CliSession &)
{
    return kExitDone;
}

QCoro::Task<int> DeviceCommand::runMany(CliSession &)
{
    // Reached when many() is true but the command has no runMany of its own.
    co_return kExitUsage;
}

QCoro::Task<int> DeviceCommand::run(CliSession &session)
{
    if (const int refused = check(session); refused != kExitDone)
        co_return refused;
    // This path leaves before the timeout is applied and a device is searched, so runMany has to
    // see to both.
    if (many())
        co_return co_await runMany(session);
    // Set before the search that uses it. Seconds become whole milliseconds: 2.5 gives 2500, and
    // 1.2345 is cut to 1234.
    session.setScanQuietTime(std::chrono::milliseconds(qint64(timeout * 1000)));
    const auto [device, code] = co_await findDevice(session, q(serial));
    if (!device)
        co_return code;
    if (needsConfiguration(*device)) {
        // Its bootloader answers nothing but an upload's requests.
        if (inBootloader(*device)) {
            printErr(session.texts().inBootloader(typeOutsideBootloader(*device) + u' ' + device->serialNumber,
                                                     device->serialNumber));
            co_return kExitRefused;
        }
        if (const int read = co_await readConfiguration(session, device); read != kExitDone)
            co_return read;
    }
    // Comes after the read, so the check can use the configuration, and before the key gate, so a
    // refused device never reaches it.
    if (const auto refused = checkDevice(session, *device))
        co_return *refused;
    if (needsKey(*device)) {
        if (const int gate = co_await keyGate(session, device); gate != kExitDone)
            co_return gate;
    }
    co_return co_await operate(session, device);
}

CLI::App *addDeviceCommand(CommandLine &line, std::unique_ptr<DeviceCommand> command,
                           const std::string &name, const std::string &description,
                           const std::string &examples)
{
    // The references are taken before the move empties `command`. They stay valid because the
    // object itself does not move, as long as `line` keeps it alive; parsing writes through them.
    std::string &serial = command->serial;
    double &timeout = command->timeout;
    CLI::App *sub = line.add(std::move(command), name, description, examples);
    sub->add_option("SERIAL", serial, "Serial number of the device (any letter case)")->required();
    addAddressOption(sub, line.common.addresses);
    addTimeoutOption(sub, timeout);
    return sub;
}

void addTimeoutOption(CLI::App *command, double &seconds)
{
    // Assigned before capture_default_str, which records the current value for the help text.
    // Dividing as double keeps fractions: 1500 ms gives 1.5.
    seconds = double(kScanInactivity.count()) / 1000;
    command->add_option("--timeout", seconds,
                        "Seconds of quiet on the network that end the search for devices; a "
                        "device answering later than that is not heard")
        ->capture_default_str()
        ->check(CLI::Range(0.1, 600.0))
        ->type_name("SECONDS");
}

QCoro::Task<bool> saveNetworkSettings(CliSession &session, DevicePtr device)
{
    NetworkSettingsController &controller = session.networkSettings();
    // Passed on uncalled, so that awaitOutcome can start the save itself. The controller has to
    // open the device before saving it.
    const std::function<void()> send = [&controller, device] {
        controller.open(device);
        controller.save(device);
    };
    co_return co_await awaitOutcome(controller, &NetworkSettingsController::stateChanged,
                                    NetworkSettingsStatus::updateSuccessful,
                                    NetworkSettingsStatus::updateFailed, send);
}
