// The stored security keys.
#include "clioutput.h"
#include "commandsteps.h"

namespace {
// A store that cannot be used (locked, a damaged master key, keys.ini
// unreadable) can be put right by the user: say why and fail, rather than
// list nothing or pretend a removal.
QCoro::Task<bool> openUsableStore(CliSession &session)
{
    co_await session.openKeyStore();
    if (session.keyStore().isOpen())
        co_return true;
    printErr(session.keyStore().unusableReason());
    co_return false;
}

int removalOutcome(const KeyStore &store)
{
    if (store.lastRemovalWritten())
        return kExitDone;
    printErr(QStringLiteral("the key store %1 could not be changed").arg(store.filePath()));
    return kExitRefused;
}

class ListKeysCommand : public CliCommand
{
public:
    QCoro::Task<int> run(CliSession &session) override
    {
        if (const bool usable = co_await openUsableStore(session); !usable)
            co_return kExitRefused;
        for (const QString &serial : session.keyStore().storedSerialNumbers())
            printOut(serial + u'\n');
        co_return kExitDone;
    }
};

class ForgetKeyCommand : public CliCommand
{
public:
    QCoro::Task<int> run(CliSession &session) override
    {
        if (const bool usable = co_await openUsableStore(session); !usable)
            co_return kExitRefused;
        session.keyStore().removeStoredKey(q(serial));
        co_return removalOutcome(session.keyStore());
    }

    std::string serial;
};

class ClearKeysCommand : public CliCommand
{
public:
    QCoro::Task<int> run(CliSession &session) override
    {
        if (!yes) {
            printErr(QStringLiteral("this removes every stored key; confirm with --yes"));
            co_return kExitUsage;
        }
        if (const bool usable = co_await openUsableStore(session); !usable)
            co_return kExitRefused;
        session.keyStore().clearStoredKeys();
        co_return removalOutcome(session.keyStore());
    }

    bool yes = false;
};
} // namespace

void addKeysCommands(CommandLine &line)
{
    CLI::App *keys = line.app.add_subcommand("keys", "The stored security keys");
    keys->require_subcommand(1);
    keys->footer("Examples:\n  kelvarion-cli keys list\n  kelvarion-cli keys clear --yes");

    line.add(std::make_unique<ListKeysCommand>(), "list", "Serial numbers with a stored key", "",
             keys);
    auto forget = std::make_unique<ForgetKeyCommand>();
    std::string &serial = forget->serial;
    line.add(std::move(forget), "forget", "Forget one device's key", "", keys)
        ->add_option("SERIAL", serial, "Serial number of the device")
        ->required();
    auto clear = std::make_unique<ClearKeysCommand>();
    bool &yes = clear->yes;
    line.add(std::move(clear), "clear", "Forget every stored key", "", keys)
        ->add_flag("--yes", yes, "Confirm");
}
