// The search addresses: where a scan also asks by unicast, for devices that
// no broadcast reaches.
#include "searchaddressescommand.h"

#include "clioutput.h"
#include "clisession.h"
#include "searchaddresses.h"
#include "searchentrytext.h"

#include <CLI/CLI.hpp>

#include <qcoro/qcorotask.h>

namespace {
QString q(const std::string &s)
{
    return QString::fromStdString(s);
}

// The reason an entry is refused, printed; false when it is.
bool acceptable(const QString &entry, const QString &option, const CliSession &session)
{
    const QString error = searchEntryError(entry, session.catalogue());
    if (error.isEmpty())
        return true;
    printErr(session.texts().searchEntryRefused(option, entry, error));
    return false;
}

// A remembered list over the bound is kept but not searched; the user
// learns it wherever the list is shown or a scan would have used it.
void tellIfUnused(const SearchAddressList &list, const MessageCatalogue &catalogue)
{
    if (list.isOverCap())
        printErr(catalogue.searchAddressesUnused(QString::number(list.count())));
}

// Turns the result of setEntries into an exit code. A failed write gives kExitRefused, while input
// that is refused gives kExitUsage in the commands below.
int written(const CliSession &session, bool ok)
{
    if (ok)
        return kExitDone;
    printErr(session.texts().searchAddressesNotWritten(KeyStore::defaultFolder()));
    return kExitRefused;
}
} // namespace

void addAddressOption(CLI::App *command, std::vector<std::string> &addresses)
{
    command->add_option("--address", addresses,
                        "Also search ENTRY by unicast in this run: an address, a range "
                        "(198.19.5.1-198.19.5.254) or a block of at most a /16 (198.19.5.0/24); "
                        "repeatable")
        ->type_name("ENTRY");
}

bool useAddressOptions(CliSession &session, const std::vector<std::string> &addresses)
{
    QStringList entries;
    bool ok = true;
    for (const std::string &address : addresses) {
        const QString entry = normalizedSearchEntry(q(address));
        // acceptable() stands first so that it runs even after an earlier entry has failed: with
        // two bad entries both reasons are printed, and `ok` stays false from the first one on.
        ok = acceptable(entry, QStringLiteral("--address"), session) && ok;
        entries.append(entry);
    }
    // Without --address this returns true before the total is looked at, so a remembered list that
    // is too long does not by itself refuse the run.
    if (!ok || entries.isEmpty())
        return ok;
    // Each entry is within its bound; together with the remembered ones
    // they may still be too many to send.
    const QString error =
        searchListError(session.searchAddresses().countWithThisRun(entries), session.catalogue());
    if (!error.isEmpty()) {
        printErr(QStringLiteral("--address: %1").arg(error));
        return false;
    }
    // Reached only when every entry and the total have passed, so a refused call leaves the
    // session's list as it was.
    session.searchAddresses().addForThisRun(entries);
    return true;
}

namespace {
class ListCommand : public CliCommand
{
public:
    QCoro::Task<int> run(CliSession &session) override
    {
        for (const QString &entry : session.searchAddresses().entries())
            printOut(displayText(entry) + u'\n');
        // Goes through printErr, apart from the entries, and does not change the exit code:
        // showing a list that is too long still succeeds.
        tellIfUnused(session.searchAddresses(), session.catalogue());
        co_return kExitDone;
    }
};

// Works on a copy of the remembered entries and stores it only after the entry and the grown list
// have both passed, so a refusal changes nothing.
class AddCommand : public CliCommand
{
public:
    std::string entryText;

    QCoro::Task<int> run(CliSession &session) override
    {
        const QString entry = normalizedSearchEntry(q(entryText));
        if (!acceptable(entry, QStringLiteral("search address"), session))
            co_return kExitUsage;
        QStringList entries = session.searchAddresses().entries();
        // Compared in normalized form. An entry already remembered counts as success, with nothing
        // written and the bound not checked, so adding it twice is harmless.
        if (entries.contains(entry))
            co_return kExitDone;
        entries.append(entry);
        // The count is taken over the list with the new entry already in it, so an entry that is
        // fine alone is still refused when it takes the whole over the bound.
        if (const QString error = searchListError(searchAddressCount(entries), session.catalogue());
            !error.isEmpty()) {
            printErr(QStringLiteral("search address \"%1\": %2").arg(displayText(entry), error));
            co_return kExitUsage;
        }
        co_return written(session, session.searchAddresses().setEntries(entries));
    }
};

class RemoveCommand : public CliCommand
{
public:
    std::string entryText;

    QCoro::Task<int> run(CliSession &session) override
    {
        const QString entry = normalizedSearchEntry(q(entryText));
        QStringList entries = session.searchAddresses().entries();
        // The entry is normalized as in AddCommand, so it matches what that stored, but it is not
        // passed to acceptable(): one that would be refused today can still be removed. removeOne
        // returns false when nothing matched, and then nothing is written.
        if (!entries.removeOne(entry)) {
            printErr(session.texts().notASearchAddress(entry));
            co_return kExitUsage;
        }
        // No bound is checked here, since removing entries is the way back under it. The code is
        // kept while the notice is printed: a list still too long after the removal is reported,
        // yet the exit code tells only whether the write succeeded.
        const int code = written(session, session.searchAddresses().setEntries(entries));
        tellIfUnused(session.searchAddresses(), session.catalogue());
        co_return code;
    }
};
} // namespace

void addSearchAddressesCommands(CommandLine &line)
{
    CLI::App *group = line.app.add_subcommand(
        "search-addresses", "The addresses every scan also asks by unicast, kept in settings.ini");
    // Exactly one of list, add and remove must follow; the group's name alone is a usage error.
    group->require_subcommand(1);
    group->footer("Examples:\n  kelvarion-cli search-addresses add 198.19.5.0/24\n"
                  "  kelvarion-cli search-addresses add 198.19.9.1-198.19.9.40\n"
                  "  kelvarion-cli search-addresses list\n"
                  "  kelvarion-cli search-addresses remove 198.19.5.0/24");
    line.add(std::make_unique<ListCommand>(), "list", "The remembered entries, one per line", "",
             group);
    auto add = std::make_unique<AddCommand>();
    // Bound before the command is moved into `line`. The string lives in the heap object, which
    // does not move, so the option writes where run() reads.
    std::string &addEntry = add->entryText;
    line.add(std::move(add), "add", "Remember one more entry", "", group)
        ->add_option("ENTRY", addEntry,
                     "An address, a range (first-last) or a block of at most a /16 (address/prefix)")
        ->required();
    auto remove = std::make_unique<RemoveCommand>();
    std::string &removeEntry = remove->entryText;
    line.add(std::move(remove), "remove", "Forget one entry", "", group)
        ->add_option("ENTRY", removeEntry, "The entry as listed")
        ->required();
}
