// Reading and writing a device's own parameters.
#include "clioutput.h"
#include "commandsteps.h"
#include "parameterchanges.h"

#include <QJsonDocument>

namespace {
// Without a write request operate() reads the values and prints them. Otherwise it checks the
// request, asks for typed secrets, checks again, reads the device's present values, puts the new
// ones over them and saves. Secret files are already read in check(), so a file that cannot be
// read ends the command before operate() starts.
class ParamsCommand : public DeviceCommand
{
public:
    bool json = false;
    ParameterRequest request;

    bool takeJson() override
    {
        json = true;
        return true;
    }

protected:
    int check(CliSession &session) override
    {
        QStringList errors;
        m_secrets = readSecretFiles(request.secretFiles, session.texts(), errors);
        if (errors.isEmpty())
            return kExitDone;
        printErr(errors.join(u'\n'));
        return kExitUsage;
    }

    QCoro::Task<int> operate(CliSession &session, DevicePtr device) override
    {
        if (!request.writes()) {
            const bool loaded =
                co_await session.repository().loadSpecificValues(device) == DeviceRead::read;
            if (!loaded)
                co_return report(session, Outcome::specificReadFailed, *device, false);
            printOut(json ? jsonText(QJsonDocument(parametersJson(*device)), true)
                          : parametersTable(*device));
            co_return kExitDone;
        }

        // Everything is checked against the structure before anything is
        // read or written.
        if (request.touchesEncrypted() && !device->configuration->networkEncryption) {
            // Applies to typed secrets, secret files and --send-empty alike; a request with only
            // --set goes on whatever the device's encryption setting.
            printErr(session.catalogue().encParameterTooltip());
            co_return kExitRefused;
        }
        QStringList errors;
        // The returned values are dropped on purpose: this pass only looks for errors, so that
        // nobody types a secret for a request that would fail anyway. Secrets from files are
        // included, typed ones do not exist yet.
        checkParameterChanges(request, m_secrets, *device, session.texts(), errors);
        if (!errors.isEmpty()) {
            printErr(errors.join(u'\n'));
            co_return kExitUsage;
        }
        // A copy, so that m_secrets keeps just the values from files.
        auto secrets = m_secrets;
        for (int id : request.secrets) {
            // May be null for an id the device does not have. The prompt then shows the number,
            // and the second check refuses the id.
            const DeviceConfigurationParameter *p = device->parameters.find(id);
            const LineRead typed =
                session.promptAllowed()
                    ? readHiddenLine(session.texts().secretPrompt(
                          p ? p->name : QString::number(id), id, *device))
                    : LineRead{};
            if (typed.tooLong) {
                printErr(session.texts().typedKeyTooLong());
                co_return kExitUsage;
            }
            // Also reached when prompting is not allowed, because the default LineRead holds no
            // line.
            if (!typed.line) {
                printErr(session.texts().noTerminalForSecret(id));
                co_return kExitUsage;
            }
            secrets.append({id, *typed.line});
        }
        // The second pass covers the typed secrets too, and its result is what gets applied.
        // `errors` is still empty here, since the first pass would have returned otherwise.
        const QList<ParameterValue> values =
            checkParameterChanges(request, secrets, *device, session.texts(), errors);
        if (!errors.isEmpty()) {
            printErr(errors.join(u'\n'));
            co_return kExitUsage;
        }

        // Has to happen before the new values are applied, because reading replaces the data of
        // the parameters and would wipe them out.
        const bool loaded =
            co_await session.repository().loadSpecificValues(device) == DeviceRead::read;
        if (!loaded)
            co_return report(session, Outcome::specificReadFailed, *device, false);
        // A device reads encrypted values back masked: sending those back
        // would overwrite the real ones.
        for (DeviceConfigurationParameter &p : device->parameters) {
            if (p.dataType == DataType::stringenc)
                p.data = QString();
        }
        // Comes after the clearing above, which would otherwise erase the new secrets as well.
        applyParameterValues(values, *device);
        // Reading the values lets go of a key that was not stored; ask again.
        if (const int gate = co_await keyGate(session, device); gate != kExitDone)
            co_return gate;
        SpecificSettingsController &controller = session.specificSettings();
        // Holds its own copy of the device pointer, so the device lives as long as the function
        // does. The save is handed over instead of being called here, so it cannot change the
        // controller's state before awaitOutcome has been entered.
        const std::function<void()> send = [&controller, device] { controller.save(device); };
        const bool ok = co_await awaitOutcome(controller, &SpecificSettingsController::stateChanged,
                                              SpecificSettingsStatus::updateSuccessful,
                                              SpecificSettingsStatus::updateFailed, send);
        co_return report(session,
                         ok ? Outcome::specificUpdateSucceeded : Outcome::specificUpdateFailed,
                         *device, ok);
    }

private:
    QList<std::pair<int, QString>> m_secrets;
};
} // namespace

void addParamsCommand(CommandLine &line)
{
    auto command = std::make_unique<ParamsCommand>();
    // Refers to the command object itself, not to the pointer that is moved away below, so the
    // options can still write into it when the command line is parsed.
    ParamsCommand &c = *command;
    CLI::App *params = addDeviceCommand(
        line, std::move(command), "params", "Read or change a device's own parameters",
        "  kelvarion-cli params HUB3-000101 --json\n"
        "  kelvarion-cli params HUB3-000101 --set 1=4 --set 5=\"Hall 3\" --key-file key.txt\n"
        "  kelvarion-cli params HUB3-000101 --secret-file 6=wlan.txt --key-file key.txt");
    params->add_flag("--json", c.json, "As JSON");
    // The target is a list, so a repeated option adds entries: --set 1=4 --set 5=x gives two, in
    // that order.
    params->add_option("--set", c.request.sets,
                       "ID=VALUE, once per parameter (not for encrypted parameters)");
    params->add_option("--secret", c.request.secrets,
                       "Encrypted parameter ID whose value is asked on the terminal, without echo");
    params->add_option("--secret-file", c.request.secretFiles,
                       "ID=FILE: an encrypted parameter's value from the file's first line");
    params->add_option("--send-empty", c.request.sendEmpty,
                       "Encrypted text parameters to send even though empty");
}
