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
    printErr(displayText(session.keyStore().unusableReason()));
    co_return false;
}

int removalOutcome(const CliSession &session, const KeyStore &store)
{
    if (store.lastRemovalWritten())
        return kExitDone;
    printErr(session.texts().keyStoreNotChanged(store.filePath()));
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
            printOut(session.texts().storedKey(serial) + u'\n');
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
        // As the devices are found: regardless of letter case.
        const QString wanted = q(serial);
        QString stored;
        for (const QString &s : session.keyStore().storedSerialNumbers()) {
            if (s == wanted || (stored.isEmpty() && s.compare(wanted, Qt::CaseInsensitive) == 0))
                stored = s;
        }
        // Removed from the file all the same: an entry the store could not
        // read is in it, and a file that cannot be written is said so.
        session.keyStore().removeStoredKey(stored.isEmpty() ? wanted : stored);
        if (const int written = removalOutcome(session, session.keyStore()); written != kExitDone)
            co_return written;
        if (stored.isEmpty()) {
            printErr(session.texts().noStoredKey(wanted));
            co_return kExitRefused;
        }
        co_return kExitDone;
    }

    std::string serial;
};

class ClearKeysCommand : public CliCommand
{
public:
    QCoro::Task<int> run(CliSession &session) override
    {
        if (!yes) {
            printErr(session.texts().confirmClearKeys());
            co_return kExitUsage;
        }
        if (const bool usable = co_await openUsableStore(session); !usable)
            co_return kExitRefused;
        session.keyStore().clearStoredKeys();
        co_return removalOutcome(session, session.keyStore());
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
