// Giving a device a new security key.
#include "clioutput.h"
#include "commandsteps.h"
#include "securitykey.h"

namespace {
class ChangeKeyCommand : public DeviceCommand
{
public:
    std::string newKeyFile;
    bool allowEmptyKey = false;

protected:
    int check(CliSession &session) override
    {
        const CliTexts &texts = session.texts();
        const QString path = q(newKeyFile);
        const LineRead read = readFirstLine(path);
        if (read.tooLong) {
            printErr(texts.lineTooLong(path));
            return kExitUsage;
        }
        if (!read.line) {
            printErr(texts.keyFileUnreadable(path, read.systemError));
            return kExitUsage;
        }
        const QString &key = *read.line;
        // An empty first line is more often a mistake than a wish; the
        // device would take it all the same.
        if (key.trimmed().isEmpty() && !allowEmptyKey) {
            printErr(texts.newKeyEmpty(path));
            return kExitUsage;
        }
        // The rule of the key a device has: a key set here can be given
        // back as the current key in the same way.
        if (!isUsableKeyText(key)) {
            printErr(session.catalogue().aesKeyCheckInvalidKey() + u' '
                     + texts.keyRefused(path, texts.keyTextRule()));
            return kExitUsage;
        }
        m_newKey = key;
        return kExitDone;
    }

    QCoro::Task<int> operate(CliSession &session, DevicePtr device) override
    {
        ChangeAesKeyController &controller = session.changeAesKey();
        const QString key = m_newKey;
        StateWaiter waiter(controller, &ChangeAesKeyController::stateChanged,
                           std::function<bool(const ChangeAesKeyState &)>(
                               [](const ChangeAesKeyState &s) {
                                   return s.status && *s.status != ChangeAesKeyStatus::updatePending;
                               }));
        controller.changeKey(device, key);
        const auto state = co_await waiter.wait(kOperationLimit);
        const bool notStored =
            state && state->status == ChangeAesKeyStatus::updateSuccessfulNotStored;
        const bool ok =
            notStored || (state && state->status == ChangeAesKeyStatus::updateSuccessful);
        const int code = report(session, ok ? Outcome::keyChangeSucceeded
                                            : Outcome::keyChangeFailed,
                                *device, ok);
        // The store could not take the new key in place of the old one:
        // warned, and the run fails, as when --save-key cannot keep a key.
        if (notStored) {
            session.keyNotSaved();
        } else if (ok && session.saveKeyRequested()) {
            const auto task = session.saveKey(device->serialNumber, keyFromText(key));
            co_await task;
        }
        co_return code;
    }

private:
    QString m_newKey;
};
} // namespace

void addChangeKeyCommand(CommandLine &line)
{
    auto command = std::make_unique<ChangeKeyCommand>();
    std::string &file = command->newKeyFile;
    bool &allowEmpty = command->allowEmptyKey;
    CLI::App *changeKey = addDeviceCommand(
        line, std::move(command), "change-key", "Give a device a new security key",
        "  kelvarion-cli change-key HUB3-000101 --new-key-file new.txt --key-file old.txt "
        "--save-key");
    changeKey->add_option("--new-key-file", file, "File whose first line is the new key")->required();
    changeKey->add_flag("--allow-empty-key", allowEmpty, "Accept an empty new key");
}
