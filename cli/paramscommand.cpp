// Reading and writing a device's own parameters.
#include "clioutput.h"
#include "commandsteps.h"
#include "networkplan.h"

#include <QJsonDocument>

namespace {
class ParamsCommand : public DeviceCommand
{
public:
    bool json = false;
    std::vector<std::string> sets;
    std::vector<int> sendEmpty;

protected:
    QCoro::Task<int> operate(CliSession &session, DevicePtr device) override
    {
        const bool loaded = co_await session.repository().loadSpecificValues(device);
        if (!loaded)
            co_return report(session, Outcome::specificReadFailed, *device, false);
        if (sets.empty() && sendEmpty.empty()) {
            printOut(json ? QString::fromUtf8(QJsonDocument(parametersJson(*device)).toJson())
                          : parametersTable(*device));
            co_return kExitDone;
        }

        QStringList errors;
        applyParameterChanges(sets, sendEmpty, *device, errors);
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
        co_return report(session,
                         ok ? Outcome::specificUpdateSucceeded : Outcome::specificUpdateFailed,
                         *device, ok);
    }
};
} // namespace

void addParamsCommand(CommandLine &line)
{
    auto command = std::make_unique<ParamsCommand>();
    ParamsCommand &c = *command;
    CLI::App *params = addDeviceCommand(
        line, std::move(command), "params", "Read or change a device's own parameters",
        "  kelvarion-cli params HUB3-000101 --json\n"
        "  kelvarion-cli params HUB3-000101 --set 1=4 --set 5=\"Hall 3\" --key-file key.txt");
    params->add_flag("--json", c.json, "As JSON");
    params->add_option("--set", c.sets, "ID=VALUE, once per parameter");
    params->add_option("--send-empty", c.sendEmpty,
                       "Encrypted text parameters to send even though empty");
}
