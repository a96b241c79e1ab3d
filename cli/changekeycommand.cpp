// Giving a device a new security key.
#include "clioutput.h"
#include "commandsteps.h"

namespace {
class ChangeKeyCommand : public DeviceCommand
{
public:
    std::string newKeyFile;

protected:
    int check(CliSession &session) override
    {
        const auto key = firstLine(q(newKeyFile));
        if (!key) {
            printErr(QStringLiteral("cannot read the new key file %1").arg(q(newKeyFile)));
            return kExitUsage;
        }
        if (!isValidKeyText(*key)) {
            printErr(session.catalogue().aesKeyCheckInvalidKey());
            return kExitUsage;
        }
        m_newKey = *key;
        return kExitDone;
    }

    QCoro::Task<int> operate(CliSession &session, DevicePtr device) override
    {
        ChangeAesKeyController &controller = session.changeAesKey();
        const QString key = m_newKey;
        const std::function<void()> send = [&controller, device, key] {
            controller.changeKey(device, key);
        };
        const bool ok = co_await awaitOutcome(controller, &ChangeAesKeyController::stateChanged,
                                              ChangeAesKeyStatus::updateSuccessful,
                                              ChangeAesKeyStatus::updateFailed, send);
        co_return report(session, ok ? Outcome::keyChangeSucceeded : Outcome::keyChangeFailed,
                         *device, ok);
    }

private:
    QString m_newKey;
};
} // namespace

void addChangeKeyCommand(CommandLine &line)
{
    auto command = std::make_unique<ChangeKeyCommand>();
    std::string &file = command->newKeyFile;
    addDeviceCommand(line, std::move(command), "change-key", "Give a device a new security key",
                     "  kelvarion-cli change-key HUB3-000101 --new-key-file new.txt "
                     "--key-file old.txt")
        ->add_option("--new-key-file", file, "File whose first line is the new key")
        ->required();
}
