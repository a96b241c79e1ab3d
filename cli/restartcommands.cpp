// Restart and factory reset: one command, two table entries.
#include "batchcommand.h"
#include "clioutput.h"
#include "commandsteps.h"

namespace {
// RestartCommand keeps a reference to its row, so a row must outlive its command, as those in the
// constant table below do.
struct RestartCommandKind
{
    const char *name;
    const char *description;
    const char *examples;
    // Set for the kinds that destroy settings: refused without --yes.
    QString (CliTexts::*confirmation)() const;
    // A pointer to a member function, so the table can be filled without a session; operate
    // applies it to the session it is given.
    RestartController &(CliSession::*controller)();
    Outcome succeeded;
    Outcome failed;
    BatchKind batchKind;
};

QCoro::Task<bool> perform(RestartController &controller, DevicePtr device)
{
    // Holds the device pointer by value but the controller by reference, so the controller must
    // stay alive until the outcome is in. The device is selected before the run on it starts.
    const std::function<void()> send = [&controller, device] {
        controller.selectDevice(device);
        controller.run(device);
    };
    co_return co_await awaitOutcome(controller, &RestartController::stateChanged,
                                    RestartStatus::succeeded, RestartStatus::failed, send);
}

const RestartCommandKind kRestartKinds[] = {
    {"restart", "Restart a device", "  kelvarion-cli restart SENSOR-000404\n  kelvarion-cli restart --type SENSOR", nullptr,
     &CliSession::reboot, Outcome::rebootSucceeded, Outcome::rebootFailed, BatchKind::restart},
    {"factory-reset", "Restore a device's factory settings",
     "  kelvarion-cli factory-reset TILE-000202 --yes\n"
     "  kelvarion-cli factory-reset TILE-000202,TILE-000203",
     &CliTexts::confirmFactoryReset, &CliSession::reset,
     Outcome::resetSucceeded, Outcome::resetFailed, BatchKind::factoryReset},
};

class RestartCommand : public DeviceCommand
{
public:
    explicit RestartCommand(const RestartCommandKind &kind) : m_kind(kind) {}

    bool yes = false;
    BatchTargets targets;

protected:
    int check(CliSession &session) override
    {
        // The options fill `targets`; the inherited fields are set from it before any return, so
        // they agree with it whichever branch follows.
        serial = targets.serials;
        timeout = targets.timeout;
        // Several devices: a terminal may confirm a factory reset there.
        if (many())
            return kExitDone;
        if (serial.empty()) {
            printErr(session.texts().serialOrType());
            return kExitUsage;
        }
        // restart has no confirmation text and passes without --yes. A factory reset of a single
        // device passes only with it; otherwise its text is printed and kExitUsage returned.
        if (!m_kind.confirmation || yes)
            return kExitDone;
        printErr((session.texts().*m_kind.confirmation)());
        return kExitUsage;
    }

    bool many() const override { return targets.isBatch(); }

    QCoro::Task<int> runMany(CliSession &session) override
    {
        BatchRequest request;
        request.kind = m_kind.batchKind;
        // For a batch, check returns before its own test of --yes, so the flag has to travel with
        // the request.
        request.yes = yes;
        co_return co_await runBatchCommand(session, targets, std::move(request));
    }

    QCoro::Task<int> operate(CliSession &session, DevicePtr device) override
    {
        const auto task = perform((session.*m_kind.controller)(), device);
        const bool ok = co_await task;
        co_return report(session, ok ? m_kind.succeeded : m_kind.failed, *device, ok);
    }

private:
    const RestartCommandKind &m_kind;
};
} // namespace

void addRestartCommands(CommandLine &line)
{
    for (const RestartCommandKind &kind : kRestartKinds) {
        auto command = std::make_unique<RestartCommand>(kind);
        // Taken before the move, which hands over the pointer and leaves the object where it is:
        // the parsed options land in the command itself.
        bool &yes = command->yes;
        BatchTargets &targets = command->targets;
        CLI::App *app =
            line.add(std::move(command), kind.name, kind.description, kind.examples);
        addBatchTargets(line, app, targets,
                        "Serial number of the device (any letter case); several separated by "
                        "commas");
        if (kind.confirmation)
            app->add_flag("--yes", yes, "Confirm");
    }
}
