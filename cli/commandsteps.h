#pragma once

#include "clicommand.h"
#include "clisession.h"
#include "outcometexts.h"
#include "statewaiter.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

// Every operation ends within seconds; this only guards against a hang.
inline constexpr std::chrono::minutes kOperationLimit{5};

inline QString q(const std::string &s)
{
    return QString::fromStdString(s);
}

// Finds the device; null with the exit code when it is not there.
QCoro::Task<std::pair<DevicePtr, int>> findDevice(CliSession &session, QString serial);

// Reads the device's configuration and parameter structure, as opening its
// settings page does; an exit code when they cannot be read.
QCoro::Task<int> readConfiguration(CliSession &session, DevicePtr device);

// The key gate; an exit code when the operation must not start.
QCoro::Task<int> keyGate(CliSession &session, DevicePtr device);

// Prints the outcome's text; the exit code that goes with it.
int report(CliSession &session, Outcome outcome, const UdpDevice &device, bool success);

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

// A command about one device, named by its serial number: the checks that
// need no device, then finding it and reading its configuration, then the
// key gate, then the command's own work.
class DeviceCommand : public CliCommand
{
public:
    QCoro::Task<int> run(CliSession &session) final;

    std::string serial;
    // --timeout: the quiet time of the scan that finds the device.
    double timeout = 0;

protected:
    // A command that also acts on several devices (SERIAL,SERIAL or --type):
    // true when its command line asks for that, after check(); runMany then
    // does all of the work.
    virtual bool many() const { return false; }
    virtual QCoro::Task<int> runMany(CliSession &session);
    virtual bool needsConfiguration(const UdpDevice &) const { return true; }
    virtual bool needsKey(const UdpDevice &) const { return true; }
    // Refusals that need no device, before anything is sent.
    virtual int check(CliSession &session);
    // Refusals that need the device's configuration, before the key gate
    // and before anything is written; an exit code ends the command there.
    virtual std::optional<int> checkDevice(CliSession &, const UdpDevice &) { return std::nullopt; }
    virtual QCoro::Task<int> operate(CliSession &session, DevicePtr device) = 0;
};

CLI::App *addDeviceCommand(CommandLine &line, std::unique_ptr<DeviceCommand> command,
                           const std::string &name, const std::string &description,
                           const std::string &examples);

// --timeout SECONDS on the commands that scan (kScanInactivity by default).
void addTimeoutOption(CLI::App *command, double &seconds);

// Writes the device's configuration as it now stands, through the network
// settings controller.
QCoro::Task<bool> saveNetworkSettings(CliSession &session, DevicePtr device);
